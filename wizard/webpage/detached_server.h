// The page server as a helper process of its own, for the wizard: it
// outlives the wizard (its own session, no terminal, no files of its own)
// and ends after its idle time.
#pragma once

#include <cstdint>
#include <string>

namespace sw::wizard {

struct TDetachedServer {
  uint16_t port = 0;
  std::string prefix;
  // http://127.0.0.1:PORT/PREFIX/NAME with the name percent-encoded.
  std::string Url(const std::string& name) const;
};

// The helper program: beside the running program, in
// <prefix>/libexec/slidecrafter, or in the build tree.
std::string PageServerProgram();

// The environment variable through which the helper gets its path prefix
// (a command line is visible to other users, an environment is not).
inline constexpr const char* kPageServerPrefixVariable = "SLIDECRAFTER_PAGE_PREFIX";

// Listens on 127.0.0.1 here, so the address is known before the helper
// runs, then starts the helper on that socket and returns without waiting
// for it. Throws TWebPageError when the helper cannot be started.
TDetachedServer StartDetachedPageServer(const std::string& folder, int idleSeconds = 600,
                                        const std::string& program = PageServerProgram());

}  // namespace sw::wizard
