// Code generation: turns a parsed compile unit into action records appended
// to a script object, with label markers for branches, locals in registers
// and the unit's constant pool as the list's first record.
#pragma once

#include <string_view>

namespace sw {

class TCompileContext;
class TFlashActionScript;

// Parses `source` and compiles its program into `script`; the constant pool
// (when not empty) is inserted as the first record of the script's list.
// Raises EActionCompileError (or the scanner's error) on failure; records
// appended before it stay in the list. The compilation ends either way.
void CompileScript(TCompileContext& context, std::string_view source,
                   TFlashActionScript& script);

// Compiles every class marked used and not yet compiled in `context`: the
// superclass and interfaces of each first, then the class into the init
// actions (a DoInitAction, with a constant pool of its own) of a new empty
// sprite of the context's movie. A class compiled once in a context is never
// emitted again. Intrinsic classes only declare and emit nothing; without a
// movie the code is checked and dropped. Raises EActionCompileError.
void CompileUsedClasses(TCompileContext& context);

}  // namespace sw
