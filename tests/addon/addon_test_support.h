// What the add-on's tests share: a scenario with the scripted office
// registered as "PowerPoint.Application" in a private registry store, calls
// by member name that keep the HRESULT, the out value and the error info,
// and a Presentation whose AddSlideFromFileName always fails.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "office_session.h"
#include "platform/automation/auto_object.h"
#include "platform/automation/variant.h"
#include "platform/office/office_registration.h"
#include "presentation/library_server.h"
#include "presentation/ppt_addon.h"
#include "presentation/presentation_object.h"
#include "presentation/type_library.h"

namespace swtest {

namespace fs = std::filesystem;
using namespace sw::automation;
using sw::presentation::TPPTToPresentationAddon;
using sw::presentation::TPresentationAutoObject;

// One late-bound call as a client sees it.
struct TCall {
  HRESULT hr = S_OK;
  Variant value;
  std::string description, source;

  bool Ok() const { return Succeeded(hr); }
  std::string Describe() const {
    return HResultText(hr) + " \"" + description + "\" (" + source + ")";
  }
};

inline TCall Invoke(IDispatch* object, const std::string& member, uint16_t flags, std::vector<Variant> args = {}) {
  TCall call;
  DISPID dispid = DISPID_UNKNOWN;
  call.hr = object->GetIDsOfNames(Utf8ToUtf16(member), &dispid);
  if (Failed(call.hr)) return call;
  TExcepInfo excep;
  call.hr = object->Invoke(dispid, flags, args, &call.value, &excep);
  call.description = Utf16ToUtf8(excep.description);
  call.source = Utf16ToUtf8(excep.source);
  return call;
}

inline TCall Call(IDispatch* object, const std::string& member, std::vector<Variant> args = {}) {
  return Invoke(object, member, DISPATCH_METHOD | DISPATCH_PROPERTYGET, std::move(args));
}

inline TCall Put(IDispatch* object, const std::string& member, Variant value) {
  return Invoke(object, member, DISPATCH_PROPERTYPUT, {std::move(value)});
}

inline const TCall& MustCall(const TCall& call) {
  EXPECT_TRUE(call.Ok()) << call.Describe();
  return call;
}

inline Variant Text(const std::string& utf8) { return Variant::FromUtf8(utf8); }

inline Variant Object(IDispatch* object) { return Variant(TComPtr<IDispatch>(object)); }

inline std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A Presentation stand-in whose AddSlideFromFileName fails.
class TFailingPresentation : public TAutoObject {
 public:
  TFailingPresentation() : TAutoObject(sw::presentation::IPresentationInfo(), "Test.FailingPresentation") {}

 protected:
  Variant InvokeMember(const TMemberInfo&, std::span<const Variant>) override {
    throw EOleError(E_FAIL, "The slide list is full");
  }
};

// A scenario with the scripted office: Describe() writes the description
// every office started afterwards reads, Log() gives the calls it saw.
class TFakeOfficeScenario {
 public:
  TFakeOfficeScenario()
      : description_(session_.Root() / "fake.json"), log_(session_.Root() / "calls.log") {
    sw::office::RegisterOffice(sw::office::OfficeCommandLine(SW_OFFICE_SERVER, "--fake " + description_.string()));
    Describe({});
  }

  TOfficeSession& Session() { return session_; }
  const TOfficeSession& Session() const { return session_; }
  fs::path Work() const { return session_.Work(); }

  void Describe(nlohmann::json description) {
    description["log"] = log_.string();
    std::ofstream(description_) << description.dump();
    std::error_code ec;
    fs::remove(log_, ec);
  }

  std::vector<std::string> Log() const {
    std::vector<std::string> lines;
    std::ifstream in(log_);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  static TComPtr<TPPTToPresentationAddon> NewAddon() { return TAutoObject::Create<TPPTToPresentationAddon>(); }
  static TComPtr<TPresentationAutoObject> NewPresentation() {
    auto p = TAutoObject::Create<TPresentationAutoObject>(sw::presentation::SlidewrightServer());
    p->Options().SetUseRegistry(false);
    return p;
  }

 private:
  TOfficeSession session_;
  fs::path description_;
  fs::path log_;
};

}  // namespace swtest
