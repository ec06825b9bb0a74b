// TPresentationAutoObject: the Presentation coclass (IPresentation).
//
// Holds the slide list, the in-memory movie image, the GenerateInMemoryFile
// switch and, until the slide-show assembler takes it over, the options
// record. Members that need the assembler fail with E_NOTIMPL and a
// "not available" description rather than pretending to work.
#pragma once

#include <string>
#include <vector>

#include "platform/automation/auto_object.h"
#include "platform/automation/server.h"
#include "presentation/options/emf2swf_options.h"

namespace sw::presentation {

class TPresentationAutoObject : public automation::TAutoObject {
 public:
  // `server` makes the PresentationOptions views handed out by Options.
  explicit TPresentationAutoObject(automation::TComServer& server);
  ~TPresentationAutoObject() override;

  TEMF2SWFOptions& Options() { return options_; }
  const std::vector<std::string>& SlideFiles() const { return slide_files_; }
  const std::vector<std::string>& SlideDelays() const { return slide_delays_; }
  bool GenerateInMemoryFile() const { return generate_in_memory_file_; }
  bool Generated() const { return generated_; }
  // The handle its PresentationOptions views are bound with (see
  // options_handles.h); valid while this object lives.
  int32_t OptionsHandle() const { return options_handle_; }

 protected:
  automation::Variant InvokeMember(const automation::TMemberInfo& member,
                                   std::span<const automation::Variant> args) override;

 private:
  automation::Variant MakeOptionsView();

  automation::TComServer& server_;
  TEMF2SWFOptions options_;
  int32_t options_handle_;
  std::vector<std::string> slide_files_;   // UTF-8 paths, as passed
  std::vector<std::string> slide_delays_;  // decimal texts
  bool generated_ = false;
  bool generate_in_memory_file_ = false;
  std::vector<uint8_t> memory_image_;
};

// "1.00 Final", CR LF and the path of the library file holding this code
// (at most 1,024 characters).
std::u16string LibraryVersionText();

}  // namespace sw::presentation
