// TPresentationOptions: the PresentationOptions coclass
// (IPresentationOptions), a view on the options record of one Presentation.
//
// It stores nothing but its binding: ___init binds it through a handle that
// only a live Presentation issues (see options_handles.h), and the view then
// keeps that Presentation, and so the record, alive. Every get and put works
// directly on the record. An unbound view fails every member.
#pragma once

#include "platform/automation/auto_object.h"
#include "presentation/presentation_object.h"

namespace sw::presentation {

class TPresentationOptions : public automation::TAutoObject {
 public:
  TPresentationOptions();

  bool Bound() const { return static_cast<bool>(presentation_); }

 protected:
  automation::Variant InvokeMember(const automation::TMemberInfo& member,
                                   std::span<const automation::Variant> args) override;

 private:
  TEMF2SWFOptions& Record();

  automation::TComPtr<TPresentationAutoObject> presentation_;
};

inline constexpr const char* kNotBoundMessage =
    "This PresentationOptions object is not bound to a Presentation: use the Options property of a "
    "Presentation object";
inline constexpr const char* kBadHandleMessage =
    "Invalid options handle: it was not issued by a living Presentation object";

}  // namespace sw::presentation
