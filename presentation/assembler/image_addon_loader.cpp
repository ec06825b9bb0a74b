#include "presentation/assembler/image_addon_loader.h"

#include <exception>
#include <optional>

#include "movie/bmp_reader.h"
#include "platform/automation/activation.h"
#include "platform/automation/error_info.h"
#include "platform/automation/late_bound.h"
#include "swf/stream.h"

namespace sw {

namespace {

class TAutomationImageAddon : public TImageAddon {
 public:
  explicit TAutomationImageAddon(automation::TLateBound loader) : loader_(std::move(loader)) {}

  bool ConvertMetaFile(const gdi::EnhMetaFile& metafile, TBMPReader& bitmap) override {
    automation::TByteArray bytes;
    bytes.data = metafile.Bits();
    const automation::Variant answer = loader_.Call("ConvertMetaFileFromHandle", {automation::Variant(bytes)});
    if (answer.Type() != automation::VT_UI1_ARRAY) return false;  // 0: no bitmap
    TMemoryStream stream(answer.AsByteArray().data);
    bitmap.LoadFromStream(stream);
    return !bitmap.Empty();
  }

 private:
  automation::TLateBound loader_;
};

}  // namespace

std::unique_ptr<TImageAddon> LookUpImageAddon() {
  // A look-up that fails stores its error info for the thread; the
  // generation goes on without the add-on, so the slot is left as it was.
  std::optional<automation::TErrorInfo> before = automation::GetErrorInfo();
  automation::TComPtr<automation::IDispatch> object;
  const bool made = automation::CreateInstance(kImageAddonProgID, &object) >= 0 && object;
  if (before) {
    automation::SetErrorInfo(std::move(*before));
  } else {
    automation::ClearErrorInfo();
  }
  if (!made) return nullptr;
  return std::make_unique<TAutomationImageAddon>(automation::TLateBound(std::move(object)));
}

}  // namespace sw
