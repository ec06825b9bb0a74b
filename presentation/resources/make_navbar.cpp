// make_navbar: builds the navigation bar templates with our own toolkit (the
// movie builder and the ActionScript compiler; the button faces drawn with
// Cairo) at build time:
//   RESOURCE_DIR/library_resource_data.cpp  the library's resources (the
//                                           built-in bar SLWR_DEF_BUTTONS)
//   RESOURCE_DIR/SLWR_DEF_BUTTONS.swf       the same bytes, for tests
//   TEMPLATE_DIR/<name>.swf, <name>.jpg     the shipped templates and their
//                                           previews
// The output depends on nothing but this program: two builds give the same
// bytes.
//
//   make_navbar RESOURCE_DIR TEMPLATE_DIR
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "flash_action_script.h"
#include "movie/button.h"
#include "movie/flash_movie.h"
#include "movie/image.h"
#include "movie/jpeg_codec.h"
#include "movie/place_object.h"
#include "movie/shape.h"
#include "movie/sprite.h"

namespace {

using namespace sw;

// How one template looks; the structure is the same for all.
struct TBarStyle {
  const char* name;
  int barWidth, barHeight;  // pixels
  int faceWidth, faceHeight;
  int prevX, prevY, nextX, nextY;  // button origins in pixels
  // Draws a face from (0, 0): the next or the previous button, normal or
  // highlighted.
  std::function<void(cairo_t*, int w, int h, bool next, bool highlight)> draw;
};

void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

// A chevron pointing right (or left) with its tip at (x, cy).
void Chevron(cairo_t* cr, double x, double cy, double size, bool right) {
  double d = right ? -size : size;
  cairo_move_to(cr, x + d, cy - size);
  cairo_line_to(cr, x, cy);
  cairo_line_to(cr, x + d, cy + size);
}

void Rgb(cairo_t* cr, int rgb, double alpha = 1.0) {
  cairo_set_source_rgba(cr, ((rgb >> 16) & 255) / 255.0, ((rgb >> 8) & 255) / 255.0, (rgb & 255) / 255.0, alpha);
}

// The built-in bar: a grey "previous" and a blue "next" button, each a
// rounded face with a soft gradient and two chevrons.
void DrawDefaultFace(cairo_t* cr, int w, int h, bool next, bool highlight) {
  int top = next ? (highlight ? 0x6FB2FF : 0x4A90E2) : (highlight ? 0xE4E4E4 : 0xC8C8C8);
  int bottom = next ? (highlight ? 0x2F7BE0 : 0x1F5FB8) : (highlight ? 0xA8A8A8 : 0x8C8C8C);
  int border = next ? 0x123F7A : 0x5A5A5A;
  cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, h);
  cairo_pattern_add_color_stop_rgb(g, 0, ((top >> 16) & 255) / 255.0, ((top >> 8) & 255) / 255.0, (top & 255) / 255.0);
  cairo_pattern_add_color_stop_rgb(g, 1, ((bottom >> 16) & 255) / 255.0, ((bottom >> 8) & 255) / 255.0,
                                   (bottom & 255) / 255.0);
  RoundedRect(cr, 0.5, 0.5, w - 1, h - 1, 5);
  cairo_set_source(cr, g);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(g);
  Rgb(cr, border);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  Rgb(cr, 0xFFFFFF);
  cairo_set_line_width(cr, 2.5);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  double cy = h / 2.0, size = h * 0.24, cx = w / 2.0;
  if (next) {
    Chevron(cr, cx + 1, cy, size, true);
    Chevron(cr, cx + 1 + size * 1.4, cy, size, true);
  } else {
    Chevron(cr, cx - 1, cy, size, false);
    Chevron(cr, cx - 1 - size * 1.4, cy, size, false);
  }
  cairo_stroke(cr);
}

// "Blue Simple Buttons": two flat blue pills with one chevron each.
void DrawBlueSimpleFace(cairo_t* cr, int w, int h, bool next, bool highlight) {
  RoundedRect(cr, 0.5, 0.5, w - 1, h - 1, (h - 1) / 2.0);
  Rgb(cr, highlight ? 0x3D8BFF : 0x1565D8);
  cairo_fill_preserve(cr);
  Rgb(cr, 0x0B3C8C);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  Rgb(cr, 0xFFFFFF);
  cairo_set_line_width(cr, 3);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  double size = h * 0.22;
  Chevron(cr, next ? w / 2.0 + size / 2 : w / 2.0 - size / 2, h / 2.0, size, next);
  cairo_stroke(cr);
}

// "Triangles": an orange triangle pointing left and a green one pointing
// right.
void DrawTriangleFace(cairo_t* cr, int w, int h, bool next, bool highlight) {
  double m = 1.5;
  if (next) {
    cairo_move_to(cr, m, m);
    cairo_line_to(cr, w - m, h / 2.0);
    cairo_line_to(cr, m, h - m);
  } else {
    cairo_move_to(cr, w - m, m);
    cairo_line_to(cr, m, h / 2.0);
    cairo_line_to(cr, w - m, h - m);
  }
  cairo_close_path(cr);
  Rgb(cr, next ? (highlight ? 0x5BD35B : 0x2E9E2E) : (highlight ? 0xFFB347 : 0xE8871E));
  cairo_fill_preserve(cr);
  Rgb(cr, 0x333333);
  cairo_set_line_width(cr, 1.5);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke(cr);
}

const TBarStyle kStyles[] = {
    {"SLWR_DEF_BUTTONS", 133, 27, 60, 23, 4, 2, 69, 2, DrawDefaultFace},
    {"Blue Simple Buttons", 133, 27, 60, 23, 4, 2, 69, 2, DrawBlueSimpleFace},
    {"Triangles", 96, 32, 40, 28, 4, 2, 52, 2, DrawTriangleFace},
};

// A face as a 32-bit top-down BMP whose pixels keep Cairo's premultiplied
// alpha, the form lossless bitmaps with alpha store.
std::vector<uint8_t> FaceBmp(const TBarStyle& style, bool next, bool highlight) {
  int w = style.faceWidth, h = style.faceHeight;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(surface);
  style.draw(cr, w, h, next, highlight);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  const uint8_t* data = cairo_image_surface_get_data(surface);
  int stride = cairo_image_surface_get_stride(surface);
  std::vector<uint8_t> b;
  auto p16 = [&](uint32_t v) { b.push_back(uint8_t(v)); b.push_back(uint8_t(v >> 8)); };
  auto p32 = [&](uint32_t v) { p16(v & 0xFFFF); p16(v >> 16); };
  uint32_t pixels = static_cast<uint32_t>(w * h * 4);
  b.push_back('B');
  b.push_back('M');
  p32(54 + pixels);
  p32(0);
  p32(54);
  p32(40);
  p32(static_cast<uint32_t>(w));
  p32(static_cast<uint32_t>(-h));
  p16(1);
  p16(32);
  p32(0);
  p32(pixels);
  p32(0);
  p32(0);
  p32(0);
  p32(0);
  // Cairo's ARGB32 words are B, G, R, A in memory, as a BMP's are.
  for (int y = 0; y < h; ++y) b.insert(b.end(), data + y * stride, data + y * stride + w * 4);
  cairo_surface_destroy(surface);
  return b;
}

// The bar drawn as the player shows it at rest, on white, for the preview.
TRGBImage Preview(const TBarStyle& style) {
  int w = style.barWidth, h = style.barHeight;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  for (bool next : {false, true}) {
    cairo_save(cr);
    cairo_translate(cr, next ? style.nextX : style.prevX, next ? style.nextY : style.prevY);
    style.draw(cr, style.faceWidth, style.faceHeight, next, false);
    cairo_restore(cr);
  }
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  const uint8_t* data = cairo_image_surface_get_data(surface);
  int stride = cairo_image_surface_get_stride(surface);
  TRGBImage image;
  image.Width = w;
  image.Height = h;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint8_t* p = data + y * stride + x * 4;
      image.Pixels.insert(image.Pixels.end(), {p[2], p[1], p[0]});
    }
  cairo_surface_destroy(surface);
  return image;
}

// The press action of a button: the states of both buttons as the slide
// being left sees them, then the jump by one slide.
std::string ButtonScript(const char* step) {
  return std::string(
             "on (press) {\n"
             "  if (_root.CurrentSlideIndex == _root.MaxSlides) { nextbtn.Enabled = false; }"
             " else { nextbtn.Enabled = true; }\n"
             "  if (_root.CurrentSlideIndex == 1) { prevbtn.Enabled = false; } else { prevbtn.Enabled = true; }\n"
             "  _root.gotoAndStop(\"slide_\" + (_root.CurrentSlideIndex ") +
         step + "));\n}\n";
}

const char* kKeyScript =
    "onClipEvent (keyDown) {\n"
    "  if (Key.getCode() == 32) { _root.gotoAndStop(\"slide_\" + (_root.CurrentSlideIndex + 1)); }\n"
    "  if (Key.getCode() == 8) { _root.gotoAndStop(\"slide_\" + (_root.CurrentSlideIndex - 1)); }\n"
    "}\n";

// The movie's frame statements reach the buttons through _root.prevbtn and
// _root.nextbtn: the bar publishes them from its sprite's first frame.
const char* kPublishScript = "_root.prevbtn = prevbtn;\n_root.nextbtn = nextbtn;\n";

void Check(bool ok, TFlashMovie& movie, const char* what) {
  if (ok) return;
  const auto& m = movie.CompileMessages().Bytes();
  throw std::runtime_error(std::string(what) + ": " + std::string(m.begin(), m.end()));
}

std::vector<uint8_t> BuildBar(const TBarStyle& style) {
  TFlashMovie movie(0, 0, style.barWidth, style.barHeight, 15, true);
  movie.SetVersion(6);
  movie.SetCompressed(true);
  movie.DetectImageAlpha = true;

  // Faces: normal and highlighted of each button, bitmaps before the shapes
  // that show them.
  TFlashShape* faces[2][2] = {};
  TFlashImage* images[2][2] = {};
  for (int next = 0; next < 2; ++next)
    for (int highlight = 0; highlight < 2; ++highlight) {
      std::vector<uint8_t> bmp = FaceBmp(style, next, highlight);
      TByteSpanStream in(bmp.data(), bmp.size());
      images[next][highlight] = &movie.AddImage();
      images[next][highlight]->LoadFromStream(in);
    }
  for (int next = 0; next < 2; ++next)
    for (int highlight = 0; highlight < 2; ++highlight)
      faces[next][highlight] = &movie.AddShapeImage(*images[next][highlight]);

  TFlashButton* buttons[2] = {};
  for (int next = 1; next >= 0; --next) {
    TFlashButton& button = movie.AddButton(true);
    auto& tag = button.ButtonTag();
    tag.AddRecord(bsUp | bsHitTest, faces[next][0]->CharacterId(), 1);
    tag.AddRecord(bsOver, faces[next][1]->CharacterId(), 1);
    tag.AddRecord(bsDown, faces[next][1]->CharacterId(), 1).PlaceMatrix().SetTranslate(20, 20);
    Check(button.CompileActions(ButtonScript(next ? "+ 1" : "- 1")), movie, "button actions");
    buttons[next] = &button;
  }

  TFlashSprite& bar = movie.AddSprite();
  TFlashPlaceObject& nextPlace = bar.PlaceObject(buttons[1], 2);
  nextPlace.SetTranslate(style.nextX, style.nextY);
  nextPlace.SetName("nextbtn");
  TFlashPlaceObject& prevPlace = bar.PlaceObject(buttons[0], 3);
  prevPlace.SetTranslate(style.prevX, style.prevY);
  prevPlace.SetName("prevbtn");
  Check(bar.FrameActionsScript().Compile(kPublishScript), movie, "sprite frame script");
  bar.ShowFrame();

  TFlashPlaceObject& placed = movie.PlaceObject(&bar, 1);
  placed.SetName("__navbar__");
  Check(placed.CompileClipEvents(kKeyScript), movie, "key handler");
  movie.ShowFrame();
  movie.MakeStream();
  TMemoryStream out;
  movie.SaveToStream(out);
  return out.Bytes();
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("Cannot write " + path);
}

std::string ResourceSource(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& resources) {
  std::ostringstream s;
  s << "// Written by make_navbar: the library's resources.\n"
       "#include \"presentation/resources/library_resources.h\"\n\nnamespace sw {\n\nnamespace {\n";
  for (size_t i = 0; i < resources.size(); ++i) {
    s << "\nconst uint8_t kResource" << i << "[] = {";
    const auto& bytes = resources[i].second;
    for (size_t k = 0; k < bytes.size(); ++k) s << (k % 16 == 0 ? "\n   " : "") << ' ' << int(bytes[k]) << ',';
    s << "\n};\n";
  }
  s << "\n}  // namespace\n\nextern const TLibraryResource kLibraryResources[] = {\n";
  for (size_t i = 0; i < resources.size(); ++i)
    s << "    {\"" << resources[i].first << "\", kResource" << i << ", sizeof kResource" << i << "},\n";
  s << "};\nextern const size_t kLibraryResourceCount = " << resources.size() << ";\n\n}  // namespace sw\n";
  return s.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: make_navbar RESOURCE_DIR TEMPLATE_DIR\n";
    return 2;
  }
  std::string resourceDir = argv[1], templateDir = argv[2];
  try {
    std::vector<std::pair<std::string, std::vector<uint8_t>>> resources;
    for (const TBarStyle& style : kStyles) {
      std::vector<uint8_t> swf = BuildBar(style);
      if (&style == &kStyles[0]) {
        WriteFile(resourceDir + "/" + style.name + ".swf", swf);
        resources.emplace_back(style.name, swf);
        continue;
      }
      WriteFile(templateDir + "/" + style.name + ".swf", swf);
      WriteFile(templateDir + "/" + style.name + ".jpg", EncodeJPEG(Preview(style), 90, false));
    }
    std::string source = ResourceSource(resources);
    WriteFile(resourceDir + "/library_resource_data.cpp", std::vector<uint8_t>(source.begin(), source.end()));
  } catch (const std::exception& e) {
    std::cerr << "make_navbar: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
