// ActionScript programs with their expected traces, compiled into one movie
// (each program the script of its own frame, announced by a "#name" trace)
// and checked in the player.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "compile_context.h"
#include "flash_action_script.h"
#include "movie/flash_movie.h"
#include "player_client.h"

namespace sw {

struct ProgramCase {
  const char* name;
  const char* source;
  std::vector<std::string> traces;
};

// Compiles every program into a frame of its own, then a last frame that
// traces "#end" and stops.
inline void AddProgramFrames(TFlashMovie& movie, TCompileContext& context, std::span<const ProgramCase> programs) {
  auto frame = [&](const std::string& source) {
    auto script = std::make_unique<TFlashActionScript>(&movie);
    script->SetCompileContext(&context);
    ASSERT_TRUE(script->Compile(source))
        << source << "\n"
        << std::string(movie.CompileMessages().Bytes().begin(), movie.CompileMessages().Bytes().end());
    movie.SetFrameActionsObject(std::move(script));
    movie.ShowFrame();
  };
  for (const auto& program : programs) frame(std::string("trace(\"#") + program.name + "\");\n" + program.source);
  frame("trace(\"#end\"); stop();");
  ASSERT_EQ(movie.CompileMessages().Bytes().size(), 0u);
}

// Makes and saves the movie under `output`, plays it until "#end" and
// expects each program's traces exactly.
inline void ExpectProgramsTrace(TFlashMovie& movie, const std::string& output, std::span<const ProgramCase> programs) {
  movie.MakeStream();
  player::PlayerRequest req;
  req.movie = player::PlayerOutputPath(output);
  movie.SaveToFile(req.movie);
  req.untilTrace = "#end";
  req.time = 5000;
  const player::PlayerReport rep = player::PlayerRun(req);
  ASSERT_TRUE(rep.Played()) << rep.Summary();

  std::map<std::string, std::vector<std::string>> traced;
  std::string current;
  for (const auto& text : rep.traces) {
    if (text.starts_with("#"))
      traced[current = text.substr(1)];
    else
      traced[current].push_back(text);
  }
  EXPECT_TRUE(traced.count("end")) << rep.Summary();
  for (const auto& program : programs)
    EXPECT_EQ(traced[program.name], program.traces) << program.name << "\n" << program.source;
}

}  // namespace sw
