#include "swf_bytes.h"

#include <zlib.h>

#include <fstream>
#include <stdexcept>

namespace sw::player::bytes {
namespace {

void U16(Bytes& out, unsigned v) {
  out.push_back(static_cast<std::uint8_t>(v & 0xff));
  out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xff));
}
void U32(Bytes& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>((v >> (8 * i)) & 0xff));
}
// An action record with a payload (codes 0x80 and up).
Bytes Action(std::uint8_t code, const Bytes& payload) {
  Bytes out{code};
  U16(out, static_cast<unsigned>(payload.size()));
  return Cat({out, payload});
}

// Bit-packed fields, most significant bit first.
class BitsOut {
 public:
  void Put(int bits, std::int64_t value) {
    for (int i = bits - 1; i >= 0; --i) {
      if (used_ % 8 == 0) out_.push_back(0);
      if ((value >> i) & 1) out_.back() |= static_cast<std::uint8_t>(0x80 >> (used_ % 8));
      ++used_;
    }
  }
  Bytes Take() { return out_; }

 private:
  Bytes out_;
  int used_ = 0;
};

}  // namespace

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

Bytes Tag(int code, const Bytes& body) {
  Bytes out;
  if (body.size() < 63) {
    U16(out, static_cast<unsigned>(code << 6) | static_cast<unsigned>(body.size()));
  } else {
    U16(out, static_cast<unsigned>(code << 6) | 63u);
    U32(out, static_cast<std::uint32_t>(body.size()));
  }
  return Cat({out, body});
}

Bytes Movie(const Bytes& tags, int frames, bool compressed, int version) {
  // RECT: 13-bit fields 0, 4000, 0, 2000 twips = 200 x 100 pixels.
  Bytes body{0x68, 0x00, 0x1f, 0x40, 0x00, 0x03, 0xe8, 0x00};
  body.insert(body.end(), {0x00, 0x08});  // 8.0 frames per second
  U16(body, static_cast<unsigned>(frames));
  body = Cat({body, tags, Tag(0, {})});
  Bytes out{static_cast<std::uint8_t>(compressed ? 'C' : 'F'), 'W', 'S',
            static_cast<std::uint8_t>(version)};
  U32(out, static_cast<std::uint32_t>(8 + body.size()));
  if (!compressed) return Cat({out, body});
  uLongf size = compressBound(static_cast<uLong>(body.size()));
  Bytes packed(size);
  if (compress2(packed.data(), &size, body.data(), static_cast<uLong>(body.size()), Z_DEFAULT_COMPRESSION) != Z_OK) {
    throw std::runtime_error("deflate failed");
  }
  packed.resize(size);
  return Cat({out, packed});
}

Bytes SetBackgroundColor(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return Tag(9, {r, g, b}); }
Bytes ShowFrame() { return Tag(1, {}); }
Bytes DoAction(const Bytes& actions) { return Tag(12, Cat({actions, Bytes{0x00}})); }

Bytes PushString(const std::string& text) {
  Bytes payload{0x00};  // type 0: string
  payload.insert(payload.end(), text.begin(), text.end());
  payload.push_back(0);
  return Action(0x96, payload);
}

Bytes PushInts(const std::vector<std::int32_t>& values) {
  Bytes payload;
  for (std::int32_t v : values) {
    payload.push_back(0x07);  // type 7: integer
    U32(payload, static_cast<std::uint32_t>(v));
  }
  return Action(0x96, payload);
}

Bytes Trace(const std::string& text) { return Cat({PushString(text), Bytes{0x26}}); }

Bytes GetUrl(const std::string& url, const std::string& target) {
  Bytes payload(url.begin(), url.end());
  payload.push_back(0);
  payload.insert(payload.end(), target.begin(), target.end());
  payload.push_back(0);
  return Action(0x83, payload);
}

Bytes GoToLabel(const std::string& label) {
  Bytes payload(label.begin(), label.end());
  payload.push_back(0);
  return Action(0x8c, payload);
}

Bytes Not() { return {0x12}; }
Bytes Stop() { return {0x07}; }

Bytes If(const Bytes& then) {
  // ActionIf jumps when true, so the condition is negated to skip then.
  Bytes offset;
  U16(offset, static_cast<unsigned>(then.size()));
  return Cat({Not(), Action(0x9d, offset), then});
}

Bytes Function(const Bytes& body) {
  Bytes header{0x00};      // no name: the function is pushed
  U16(header, 0);          // no parameters
  U16(header, static_cast<unsigned>(body.size()));
  return Cat({Action(0x9b, header), body});
}

Bytes JumpToSelf() { return Action(0x99, {0xfb, 0xff}); }  // -5: back to this action

Bytes KeyIsDown(int code) {
  // Key.isDown(code): arguments, their count, the object, the method name.
  return Cat({PushInts({code, 1}), PushString("Key"), Bytes{0x1c}, PushString("isDown"), Bytes{0x52}});
}

Bytes RectangleShape(int id, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  const int w = 2000, h = 1000;  // twips
  BitsOut bits;
  bits.Put(6, 0b000101);          // style change: fill style 1, move to
  bits.Put(5, 1), bits.Put(1, 0), bits.Put(1, 0);
  bits.Put(1, 1);                 // fill style 1
  const int edges[4][2] = {{w, 0}, {0, h}, {-w, 0}, {0, -h}};
  for (const auto& e : edges) {   // general straight edges with 12-bit deltas
    bits.Put(2, 0b11), bits.Put(4, 10), bits.Put(1, 1);
    bits.Put(12, e[0] & 0xfff), bits.Put(12, e[1] & 0xfff);
  }
  bits.Put(6, 0);                 // end of shape
  Bytes body;
  U16(body, static_cast<unsigned>(id));
  // Bounds: 12-bit fields 0, 2000, 0, 1000.
  BitsOut bounds;
  bounds.Put(5, 12), bounds.Put(12, 0), bounds.Put(12, w), bounds.Put(12, 0), bounds.Put(12, h);
  body = Cat({body, bounds.Take(), Bytes{0x01, 0x00, r, g, b, 0x00, 0x10}, bits.Take()});
  return Tag(2, body);
}

Bytes Button(int id, int shape, const Bytes& actions) {
  Bytes body;
  U16(body, static_cast<unsigned>(id));
  body.push_back(0x0f);  // hit test, down, over and up states
  U16(body, static_cast<unsigned>(shape));
  U16(body, 1);          // depth
  body.push_back(0x00);  // identity matrix
  body.push_back(0x00);  // end of button records
  return Tag(7, Cat({body, actions, Bytes{0x00}}));
}

Bytes PlaceCharacter(int id, int depth) {
  Bytes body{0x02};  // has character
  U16(body, static_cast<unsigned>(depth));
  U16(body, static_cast<unsigned>(id));
  return Tag(26, body);
}

Bytes MoveTo(int depth, int x, int y) {
  Bytes body{0x05};  // move, has matrix
  U16(body, static_cast<unsigned>(depth));
  BitsOut matrix;
  matrix.Put(1, 0), matrix.Put(1, 0);  // no scale, no rotation
  matrix.Put(5, 16), matrix.Put(16, (x * 20) & 0xffff), matrix.Put(16, (y * 20) & 0xffff);
  return Tag(26, Cat({body, matrix.Take()}));
}

void Write(const std::string& path, const Bytes& data) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace sw::player::bytes
