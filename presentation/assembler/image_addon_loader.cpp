#include "presentation/assembler/image_addon_loader.h"

#include <exception>

#include "movie/bmp_reader.h"
#include "platform/automation/activation.h"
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
  automation::TComPtr<automation::IDispatch> object;
  if (automation::CreateInstance(kImageAddonProgID, &object) < 0 || !object) return nullptr;
  return std::make_unique<TAutomationImageAddon>(automation::TLateBound(std::move(object)));
}

}  // namespace sw
