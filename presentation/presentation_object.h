// TPresentationAutoObject: the Presentation coclass (IPresentation).
//
// A thin adapter over GenerateSlideShow: it keeps the slide list (UTF-8
// names, delays as decimal text), the assembler with its options record,
// the GenerateInMemoryFile switch and the in-memory movie image, and turns
// the generation's failures into the members' error results.
// ShowOptionsDialog shows the options dialog of the plugin library
// (options_dialog_loader.h); a build without it fails the member with
// E_NOTIMPL and a "not available" description rather than pretending the
// user confirmed.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/automation/auto_object.h"
#include "platform/automation/server.h"
#include "presentation/assembler/emf2swf_converter.h"
#include "presentation/assembler/slide_show_generation.h"
#include "presentation/options/emf2swf_options.h"
#include "swf/stream.h"

namespace sw::presentation {

class TPresentationAutoObject : public automation::TAutoObject {
 public:
  // `server` makes the PresentationOptions views handed out by Options.
  explicit TPresentationAutoObject(automation::TComServer& server);
  ~TPresentationAutoObject() override;

  TEMF2SWFOptions& Options() { return converter_->Options(); }
  TEMF2SWFConverter& Converter() { return *converter_; }
  const std::vector<TSlideEntry>& Slides() const { return slides_; }
  bool GenerateInMemoryFile() const { return generate_in_memory_file_; }
  bool Generated() const { return generated_; }
  // The handle its PresentationOptions views are bound with (see
  // options_handles.h); valid while this object lives.
  int32_t OptionsHandle() const { return options_handle_; }

 protected:
  automation::Variant InvokeMember(const automation::TMemberInfo& member,
                                   std::span<const automation::Variant> args) override;
  automation::Variant FailureResult(const automation::TMemberInfo& member) const override;

 private:
  automation::Variant MakeOptionsView();
  // ShowOptionsDialog: registry load, built-in template default, the modal
  // dialog, registry save after OK. True when the user confirmed.
  bool ShowOptionsDialog(uint32_t parent);
  // GenerateFlashPresentation; on failure nothing counts as generated.
  void Generate();
  void GenerateIfNeeded() {
    if (!generated_) Generate();
  }
  // The movie's bytes for BinaryImage and BinaryImageSize: fails with
  // E_ABORT unless GenerateInMemoryFile; fills the image from the made
  // movie when no generation filled it.
  const std::vector<uint8_t>& InMemoryBytes();

  automation::TComServer& server_;
  std::unique_ptr<TEMF2SWFConverter> converter_;
  int32_t options_handle_;
  std::vector<TSlideEntry> slides_;
  bool generated_ = false;
  bool generate_in_memory_file_ = false;
  TMemoryStream memory_image_;
  bool memory_image_filled_ = false;
};

// "1.00 Final", CR LF and the path of the library file holding this code
// (at most 1,024 characters).
std::u16string LibraryVersionText();

inline constexpr const char* kInMemoryFileMessage =
    "Please set .GenerateInMemoryFile = True before .EndMovie call so library will generate array of bytes "
    "for BinaryImage property";

}  // namespace sw::presentation
