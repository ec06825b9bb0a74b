/*
 * Builds a movie's web page from the template. The template is split into lines, and each line
 * gets its placeholders replaced and ends in CR LF. Writing the page checks that the template
 * exists, asks before replacing an existing page, and copies the Ruffle files beside it. Only then
 * is the page written with an atomic replace.
 */
#include "html_page.h"

#include <filesystem>
#include <string_view>
#include <vector>

#include "data_folder.h"
#include "file_write.h"
#include "page_text.h"
#include "ruffle_files.h"

namespace sw::wizard {
namespace fs = std::filesystem;

namespace {

// Lines as a text file holds them: a line ends at CR LF, LF or CR; a line
// break at the very end starts no further line.
std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    lines.push_back(text.substr(start, i - start));
    // CR followed by LF is one break, so "a" CR LF "b" gives the two lines a and b, not an empty
    // line between them.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  // Text after the last break becomes a line; a break at the very end adds no empty line.
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

void ReplaceAll(std::string& line, std::string_view placeholder, const std::string& value) {
  for (size_t at = line.find(placeholder); at != std::string::npos;
       at = line.find(placeholder, at + value.size())) {
    line.replace(at, placeholder.size(), value);
  }
}

}  // namespace

std::string HTMLPagePath(const std::string& moviePath) {
  return fs::path(moviePath).replace_extension(".html").string();
}

std::string FillHTMLPage(const std::string& templateText, const std::string& movieFileName, int width,
                         int height) {
  const std::string title = HtmlEscape(movieFileName);
  // The name is percent-encoded as one URL segment and then HTML-escaped for the page.
  const std::string url = HtmlEscape(PercentEncodeSegment(movieFileName));
  std::string page;
  page.reserve(templateText.size() + 256);
  for (std::string_view view : SplitLines(templateText)) {
    std::string line(view);
    ReplaceAll(line, "<%HTMLPageTitle%>", title);
    ReplaceAll(line, "<%SWFFileName%>", url);
    ReplaceAll(line, "<%SWFWidth%>", std::to_string(width));
    ReplaceAll(line, "<%SWFHeight%>", std::to_string(height));
    page += line;
    page += "\r\n";
  }
  return page;
}

bool WriteHTMLPage(const std::string& moviePath, int width, int height, TUserPrompts& prompts,
                   const std::string& dataFolder) {
  const fs::path templatePath = fs::path(dataFolder) / kHTMLPageTemplate;
  std::error_code ec;
  if (!fs::is_regular_file(templatePath, ec)) {
    prompts.ShowMessage("HTMLPageTemplate.html not found", "Error", TMessageIcon::Error);
    return false;
  }
  const std::string page = FillHTMLPage(ReadWholeFile(templatePath.string()),
                                        fs::path(moviePath).filename().string(), width, height);
  const std::string pagePath = HTMLPagePath(moviePath);
  // symlink_status is used so that even a dangling link at the page's path counts as existing and
  // is asked about.
  if (fs::exists(fs::symlink_status(pagePath, ec))) {
    const std::string question = "File \"" + pagePath + "\" already exists.\r\nDo you want to overwrite file?";
    if (!prompts.AskYesNo(question, "Enable rewrite file")) return false;
  }
  CopyRuffleFiles((fs::path(dataFolder) / kRuffleFolder).string(), fs::path(pagePath).parent_path().string());
  WriteFileReplacing(pagePath, page);
  return true;
}

}  // namespace sw::wizard
