#include "compile_events.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "codegen.h"
#include "codegen_generator.h"
#include "compile_context.h"
#include "compile_error.h"
#include "flash_action_script.h"
#include "movie/button.h"
#include "movie/flash_movie.h"
#include "movie/place_object.h"
#include "swf/stream.h"

namespace sw {
namespace {

using THandlerList = std::function<TSWFActionList&(const TEventListNode& events, int line)>;

int HandlerLine(const TProgramNode& handler) { return handler.Pos ? handler.Pos->Line : handler.Line; }

// Items that produce no code are allowed beside the handlers.
bool MakesNoCode(const TParseTreeNode* item) {
  return !item || dynamic_cast<const TNullStmtNode*>(item) ||
         dynamic_cast<const TListingStmtNode*>(item) || dynamic_cast<const TImportNode*>(item) ||
         dynamic_cast<const TClassDefNode*>(item);
}

[[noreturn]] void InvalidHandler(int line) {
  throw EActionCompileError(FormatMessage("Invalid event handler type in line %d", line));
}

// Parses the source for `target` and compiles every handler into the list
// `listFor` gives for its events: functions of the handler first, then its
// other items, then the unit's constant pool at the head of that list. The
// pool belongs to the unit, so a later handler's pool also holds the
// entries of the earlier ones.
void CompileHandlers(TCompileContext& context, std::string_view source, TFlashObject& target,
                     const THandlerList& listFor) {
  struct TEnd {
    TCompileContext& context;
    ~TEnd() { context.EndCompilation(); }
  } end{context};
  TCompileUnit& unit = context.ParseScript(source, &target);
  context.LoadUsedClasses();
  CompileUsedClasses(context);
  if (!unit.Program) return;
  for (TParseTreeNode* item : unit.Program->Items) {
    auto* handler = dynamic_cast<TProgramNode*>(item);
    if (!handler || !handler->Events) {
      if (MakesNoCode(item)) continue;
      // There is no script for code outside the handlers.
      throw EActionCompileError(
          FormatMessage("Statement outside of an event handler in line %d", item->Line));
    }
    TSWFActionList& list = listFor(*handler->Events, HandlerLine(*handler));
    TFlashActionScript script(target.Owner(), &list);
    codegen::TGenerator generator(context, unit, script);
    generator.Program(*handler);
    generator.InsertPool();
  }
}

std::string ReadAll(TStream& source) {
  source.SetPosition(0);
  std::string text(static_cast<size_t>(std::max<int64_t>(source.Size(), 0)), '\0');
  text.resize(source.Read(text.data(), text.size()));
  return text;
}

// Runs `compile` with the movie's compile context (an object without movie
// gets a context of its own); a failure's message goes to the movie's
// compile messages as is.
template <class F>
bool CatchingCompile(TFlashMovie* movie, F&& compile) {
  try {
    if (movie) {
      compile(movie->CompileContext());
    } else {
      TCompileContext own;
      compile(own);
    }
    return true;
  } catch (const std::exception& e) {
    if (movie) {
      std::string_view message = e.what();
      TMemoryStream& out = movie->CompileMessages();
      out.Seek(0, TSeekOrigin::End);
      out.Write(message.data(), message.size());
    }
    return false;
  }
}

}  // namespace

void CompileButton(TCompileContext& context, std::string_view source, TFlashButton& button) {
  CompileHandlers(context, source, button, [&](const TEventListNode& events, int line) -> TSWFActionList& {
    if (events.Clip) InvalidHandler(line);
    auto conditions = static_cast<uint16_t>(events.EventSet & 0x1FF);
    TSWFButtonCondAction& action = button.AddCondAction(conditions);
    if (events.Kind == TEventListNode::hkKeyPress) action.KeyCode = static_cast<uint8_t>(events.KeyCode);
    return action.Actions;
  });
}

void CompilePlaceObject(TCompileContext& context, std::string_view source, TFlashPlaceObject& placement) {
  CompileHandlers(context, source, placement, [&](const TEventListNode& events, int line) -> TSWFActionList& {
    bool keyPress = events.Kind == TEventListNode::hkKeyPress;
    if (!events.Clip && !keyPress) InvalidHandler(line);
    TSWFClipActionRecord& record = placement.AddClipAction(events.EventSet);
    if (keyPress) {
      record.SetKeyCode(static_cast<uint8_t>(events.KeyCode));
      // A key the table does not know still marks a key press: a record
      // without events would end the placement's list when written.
      record.EventFlags |= ceKeyPress;
    }
    return record.Actions;
  });
}

// --- the catching forms on the movie objects

bool TFlashButton::CompileActions(TStream& source) {
  return CatchingCompile(Owner(), [&](TCompileContext& context) {
    CompileButton(context, ReadAll(source), *this);
  });
}

bool TFlashButton::CompileActions(std::string_view text) {
  return CatchingCompile(Owner(), [&](TCompileContext& context) { CompileButton(context, text, *this); });
}

bool TFlashButton::CompileActionsFile(const std::string& fileName) {
  TFileStream file(fileName, TFileMode::OpenRead);
  return CompileActions(file);
}

bool TFlashPlaceObject::CompileClipEvents(TStream& source) {
  return CatchingCompile(Owner(), [&](TCompileContext& context) {
    CompilePlaceObject(context, ReadAll(source), *this);
  });
}

bool TFlashPlaceObject::CompileClipEvents(std::string_view text) {
  return CatchingCompile(Owner(), [&](TCompileContext& context) { CompilePlaceObject(context, text, *this); });
}

bool TFlashPlaceObject::CompileClipEventsFile(const std::string& fileName) {
  TFileStream file(fileName, TFileMode::OpenRead);
  return CompileClipEvents(file);
}

// --- the movie's frame script and compile context

TCompileContext& TFlashMovie::CompileContext() {
  if (!compileContext_) {
    auto context = std::make_shared<TCompileContext>(Version(), this);
    if (!BaseFolder.empty()) context->AddIncludePath(BaseFolder);
    if (!ActionsFolder.empty()) context->AddIncludePath(ActionsFolder);
    compileContext_ = std::move(context);
  }
  return *compileContext_;
}

TFlashActionScript& TFlashMovie::FrameActions() {
  if (auto* script = dynamic_cast<TFlashActionScript*>(frameActions_.get())) return *script;
  // Another kind of frame script already waiting (a DoAction tag) keeps its
  // place in this frame, ahead of the new script.
  if (frameActions_) objects_.push_back(std::move(frameActions_));
  auto script = std::make_unique<TFlashActionScript>(this);
  TFlashActionScript& ref = *script;
  frameActions_ = std::move(script);
  return ref;
}

}  // namespace sw
