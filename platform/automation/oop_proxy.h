// Out-of-process servers: a class registered with a LocalServer32 command
// line runs as a child process, spoken to over its standard input and
// output (a connected stream socket pair, used like two pipes). The wire
// protocol is line-based JSON, one UTF-8 object per line; docs/automation.md
// describes it in full. In short:
//
//   client -> server  {"id":1,"op":"create","progid":"X.Y","active":false}
//                     {"id":2,"op":"invoke","object":1,"member":"Name","flags":2,"args":[...]}
//                     {"id":3,"op":"release","object":1}
//   server -> client  {"id":N,"result":VALUE}
//                     {"id":N,"error":{"hresult":-2147467259,"description":"...","source":"..."}}
//
// VALUE: null (empty), true/false (BOOL), an integer in the 32-bit range
// (I4), another number (R8), a string (BSTR), {"object":H} (a server object,
// H > 0; {"object":null} is a null reference), {"bytes":"<base64>","lbound":N}
// (byte array) or {"null":true} (NULL).
//
// The connection ends when the client drops its last reference to the
// server's objects: the socket is closed, the server is expected to exit on
// end of input, and is killed if it has not after a grace period. Every wait
// for the server is bounded (SLIDEWRIGHT_OOP_TIMEOUT_MS, default 120000);
// a server that exits or stops answering fails the call with
// RPC_E_DISCONNECTED or RPC_E_TIMEOUT and leaves no hung client.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/automation/com.h"

namespace sw::automation {

// Starts `command_line` and asks it for a new object of `progid` (or, with
// `active`, for its running instance: a server without one answers
// MK_E_UNAVAILABLE). Sets the thread's error info on failure.
HRESULT CreateLocalServerObject(const std::string& command_line, const std::string& progid,
                                bool active, TComPtr<IDispatch>* out);

// Splits a registered command line into arguments, without any shell:
// blanks separate arguments, double quotes group, and inside quotes a
// backslash escapes a quote or a backslash. Throws EOleError on an
// unbalanced quote or an empty line.
std::vector<std::string> SplitCommandLine(std::string_view command_line);

}  // namespace sw::automation
