#include "presentation/resources/navigation_template.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "presentation/resources/library_resources.h"
#include "swf/file_info_reader.h"
#include "swf/swf_object.h"

namespace sw {

namespace {

std::string Upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

bool IsExistingFile(const std::string& path) {
  std::error_code ec;
  return !path.empty() && std::filesystem::exists(path, ec) && !std::filesystem::is_directory(path, ec);
}

}  // namespace

TNavigationTemplate ResolveNavigationTemplate(const std::string& name) {
  std::string resolved = name;
  size_t at = Upper(resolved).find(kResourcePrefix);
  if (at == std::string::npos && !IsExistingFile(resolved)) {
    resolved = kBuiltInNavigationTemplate;
    at = 0;
  }
  TNavigationTemplate result;
  if (at != std::string::npos) {
    std::string resource = resolved;
    resource.erase(at, std::char_traits<char>::length(kResourcePrefix));
    const TLibraryResource* found = FindLibraryResource(resource);
    if (!found) {
      throw ESWFError("Cannot find the navigation bar template resource \"" + resource +
                      "\": the library holds no resource of that name");
    }
    result.IsResource = true;
    result.Name = found->Name;
    result.Stream = std::make_unique<TByteSpanStream>(found->Data, found->Size);
    return result;
  }
  result.Name = resolved;
  result.Stream = std::make_unique<TFileStream>(resolved, TFileMode::OpenRead);
  return result;
}

TBarSize NavigationBarSize(const TNavigationTemplate& navigationTemplate) {
  if (navigationTemplate.IsResource) return {150, 50};
  TSWFFileInfoReader info;
  info.ReadFile(navigationTemplate.Name);
  return {info.Xmax() - info.Xmin(), info.Ymax() - info.Ymin()};
}

}  // namespace sw
