// The slides of a written movie as our reader sees them: each frame label
// of the main timeline with the number of frames it spans (ShowFrame tags
// until the next label or the end).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "swf/stream_reader.h"
#include "swf/control_tags.h"

namespace swtest {

inline std::vector<std::pair<std::string, int>> LabelledFrames(const std::string& movie) {
  sw::TSWFStreamReader reader(movie);
  reader.ParseTags(true, false);
  std::vector<std::pair<std::string, int>> out;
  for (int i = 0; i < reader.TagCount(); ++i) {
    const sw::TSWFTagInfo& info = reader.TagInfo(i);
    if (auto* label = dynamic_cast<sw::TSWFFrameLabel*>(info.TagObject()))
      out.emplace_back(label->Name, 0);
    else if (info.TagID == 1 && !out.empty())
      ++out.back().second;
  }
  return out;
}

}  // namespace swtest
