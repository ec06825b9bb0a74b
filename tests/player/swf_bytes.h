// Hand-written SWF bytes for the harness's own tests: a few tags and actions
// put together byte by byte, independent of the toolkit under test.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace sw::player::bytes {

using Bytes = std::vector<std::uint8_t>;

// The parts one after another.
Bytes Cat(std::initializer_list<Bytes> parts);

// A record header (short form below 63 bytes, else long) and the body.
Bytes Tag(int code, const Bytes& body);
// SWF header for a 200 x 100 pixel stage at 8 frames per second, then the
// tags and the End tag; "CWS" deflates everything after the first 8 bytes.
Bytes Movie(const Bytes& tags, int frames, bool compressed, int version = 8);

Bytes SetBackgroundColor(std::uint8_t r, std::uint8_t g, std::uint8_t b);
Bytes ShowFrame();
Bytes DoAction(const Bytes& actions);  // appends ActionEndFlag

// Actions.
Bytes PushString(const std::string& text);
Bytes PushInts(const std::vector<std::int32_t>& values);
Bytes Trace(const std::string& text);  // push text, ActionTrace
Bytes GetUrl(const std::string& url, const std::string& target);
Bytes If(const Bytes& then);           // runs then when the popped value is true
Bytes GoToLabel(const std::string& label);  // to the labelled frame, keeps the play state
Bytes Not();
Bytes Stop();
Bytes JumpToSelf();                    // a loop that never ends
// An anonymous function (ActionDefineFunction) without parameters.
Bytes Function(const Bytes& body);
// Single-byte actions.
inline const Bytes kGetVariable{0x1c}, kSetVariable{0x1d}, kSetMember{0x4f}, kNewObject{0x40},
    kCallMethod{0x52}, kAdd2{0x47}, kPop{0x17};
// _root's Key.isDown(code)
Bytes KeyIsDown(int code);

// A 100 x 50 pixel solid rectangle at the origin (DefineShape).
Bytes RectangleShape(int id, std::uint8_t r, std::uint8_t g, std::uint8_t b);
// A button (DefineButton) showing shape in every state, running actions on release.
Bytes Button(int id, int shape, const Bytes& actions);
Bytes PlaceCharacter(int id, int depth);  // PlaceObject2, identity matrix
// PlaceObject2 that moves what is at depth to x, y pixels.
Bytes MoveTo(int depth, int x, int y);

void Write(const std::string& path, const Bytes& data);

}  // namespace sw::player::bytes
