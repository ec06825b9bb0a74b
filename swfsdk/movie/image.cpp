#include "image.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>

#include <zlib.h>

#include "flash_movie.h"
#include "jpeg_codec.h"
#include "swf/bitmap_tags.h"

namespace sw {
namespace {

std::vector<uint8_t> ReadWholeFile(const std::string& name) {
  TFileStream f(name, TFileMode::OpenRead);
  std::vector<uint8_t> bytes(static_cast<size_t>(f.Size()));
  if (!bytes.empty()) f.ReadBuffer(bytes.data(), bytes.size());
  return bytes;
}

std::vector<uint8_t> Deflate(const std::vector<uint8_t>& raw) {
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> out(size);
  if (compress2(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()), Z_DEFAULT_COMPRESSION) != Z_OK)
    throw EBMPError("Bitmap compression failed");
  out.resize(size);
  return out;
}

std::string UpperExtension(const std::string& name) {
  size_t dot = name.find_last_of('.');
  size_t slash = name.find_last_of('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  std::string ext = name.substr(dot + 1);
  for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return ext;
}

}  // namespace

TFlashImage::TLoaderHook& TFlashImage::LoaderHook() {
  static TLoaderHook hook;
  return hook;
}

TFlashImage::TFlashImage(TFlashMovie* owner, const std::string& fileName) : TFlashIDObject(owner) {
  if (!fileName.empty()) LoadFromFile(fileName);
}

TBMPReader& TFlashImage::Reader() {
  if (!reader_) reader_ = std::make_unique<TBMPReader>();
  return *reader_;
}

void TFlashImage::Assign(const TBasedSWFObject& source) {
  TFlashIDObject::Assign(source);
  auto* s = dynamic_cast<const TFlashImage*>(&source);
  if (!s) return;
  fileName_ = s->fileName_;
  state_ = s->state_;
  data_ = s->data_;
  alpha_ = s->alpha_;
  width_ = s->width_;
  height_ = s->height_;
  paddedWidth_ = s->paddedWidth_;
  format_ = s->format_;
  colorCount_ = s->colorCount_;
  progressive_ = s->progressive_;
  IsJPEG = s->IsJPEG;
  HasAlpha = s->HasAlpha;
  reader_ = s->reader_ ? std::make_unique<TBMPReader>(*s->reader_) : nullptr;
}

void TFlashImage::LoadFromFile(const std::string& fileName) {
  fileName_ = fileName;
  if (Owner() && Owner()->OnLoadImage) {
    bool accept = true;
    Owner()->OnLoadImage(*this, fileName, accept);
    if (!accept) return;
  }
  std::string ext = UpperExtension(fileName);
  if (ext == "JPG" || ext == "JPEG") {
    IsJPEG = true;
    std::vector<uint8_t> bytes = ReadWholeFile(fileName);
    TJPEGFrameInfo info = ScanJPEGHeader(bytes.data(), bytes.size());
    if (info.Found) {
      width_ = info.Width;
      height_ = info.Height;
    }
    if (progressive_ && info.Progressive) {
      data_ = std::move(bytes);
      MakeBaseline();
    } else if (!progressive_ || info.Found) {
      state_ = dsJPEGFile;
    }
    return;
  }
  if (ext == "BMP") {
    Reader().LoadFromFile(fileName);
    PrepareFromReader();
    IsJPEG = false;
    return;
  }
  if (LoaderHook()) {
    LoaderHook()(*this, fileName);
    return;
  }
  throw EBMPError("Image format \"" + ext + "\" not supported!");
}

void TFlashImage::MakeBaseline() {
  // A progressive JPEG is decoded and re-encoded as baseline.
  TRGBImage pic = DecodeJPEG(data_);
  width_ = static_cast<uint16_t>(pic.Width);
  height_ = static_cast<uint16_t>(pic.Height);
  data_ = EncodeJPEG(pic, 90, false);
  state_ = dsJPEGMemory;
}

void TFlashImage::SetProgressiveJPEG(bool value) {
  bool was = progressive_;
  progressive_ = value;
  if (!was && value && IsJPEG && (state_ == dsJPEGFile || state_ == dsJPEGStream)) {
    std::vector<uint8_t> bytes = ReadWholeFile(fileName_);
    TJPEGFrameInfo info = ScanJPEGHeader(bytes.data(), bytes.size());
    if (info.Progressive) {
      data_ = std::move(bytes);
      MakeBaseline();
    }
  }
}

void TFlashImage::LoadFromStream(TStream& bmpStream) {
  Reader().LoadFromStream(bmpStream);
  PrepareFromReader();
  IsJPEG = false;
}

void TFlashImage::LoadFromHandle(const gdi::HBITMAP& bitmap) {
  Reader().LoadFromHandle(bitmap);
  PrepareFromReader();
  IsJPEG = false;
}

void TFlashImage::PrepareFromReader() {
  TBMPReader& r = Reader();
  width_ = static_cast<uint16_t>(r.Width());
  height_ = static_cast<uint16_t>(r.RowCount());
  state_ = dsLossless;
  data_.clear();
  switch (r.BitCount()) {
    case 1: case 4: case 8:
      format_ = 3;
      colorCount_ = r.ColorCount();
      paddedWidth_ = (width_ + 3) / 4 * 4;
      if (r.TransparentIndex >= 0) {
        HasAlpha = true;
        TBMPQuad& q = r.Colors()[static_cast<size_t>(r.TransparentIndex)];
        q = TBMPQuad{0, 0, 0, 0};
      }
      break;
    case 16:
      format_ = 4;
      paddedWidth_ = width_ + width_ % 2;
      break;
    case 24:
      format_ = 5;
      paddedWidth_ = width_;
      break;
    default:
      format_ = kFormat32;
      paddedWidth_ = width_;
      HasAlpha = true;
  }
}

void TFlashImage::SetAlphaColor(uint32_t rgba) {
  if (format_ != 3 || !reader_) return;
  // Packed colour: red in the lowest byte, then green, blue, alpha on top.
  uint8_t r = static_cast<uint8_t>(rgba), g = static_cast<uint8_t>(rgba >> 8), b = static_cast<uint8_t>(rgba >> 16);
  uint8_t a = static_cast<uint8_t>(rgba >> 24);
  for (int i = 0; i < colorCount_; ++i) {
    TBMPQuad& q = reader_->Colors()[static_cast<size_t>(i)];
    if (q.Red == r && q.Green == g && q.Blue == b) SetAlphaIndex(i, a);
  }
}

void TFlashImage::SetAlphaIndex(int index, uint8_t alpha) {
  if (format_ != 3 || !reader_ || index < 0 || index >= colorCount_) return;
  TBMPQuad& q = reader_->Colors()[static_cast<size_t>(index)];
  q.Alpha = alpha;
  if (alpha == 0) q.Red = q.Green = q.Blue = 0;
  HasAlpha = true;
  data_.clear();
}

void TFlashImage::LoadAlphaFromFile(const std::string& fileName) {
  std::string ext = UpperExtension(fileName);
  if (ext != "BMP") throw EBMPError("Image format \"" + ext + "\" for alpha not supported!");
  TBMPReader a;
  a.LoadFromFile(fileName);
  if (a.Width() != width_ || a.RowCount() != height_ || (a.BitCount() > 8 && a.BitCount() != 32)) return;
  HasAlpha = true;
  if (IsJPEG) {
    alpha_.clear();
    alpha_.reserve(static_cast<size_t>(width_) * height_);
    for (int r = 0; r < height_; ++r)
      for (int c = 0; c < width_; ++c) {
        uint32_t v = a.GetPixelValue(r, c);
        // 32-bit: the alpha byte; 8/4-bit: the index; 1-bit: 0 or 255.
        alpha_.push_back(a.BitCount() == 32 ? static_cast<uint8_t>(v >> 24)
                         : a.BitCount() == 1 ? static_cast<uint8_t>(v ? 255 : 0)
                                             : static_cast<uint8_t>(v));
      }
  } else if (format_ == kFormat32 && a.BitCount() == 8) {
    Reader().MergeAlpha(a);
    data_.clear();
  }
}

bool TFlashImage::UsesOwnAlpha() {
  if (format_ != kFormat32) return false;
  return (!Owner() || Owner()->DetectImageAlpha) && Reader().HasAlpha();
}

uint8_t TFlashImage::PixelAlpha(int row, int col, bool own) {
  TBMPReader& r = Reader();
  if (own) return static_cast<uint8_t>(r.GetPixelValue(row, col) >> 24);
  TBMPColor k = r.GetPixel(row, col);
  return (k.R | k.G | k.B) ? uint8_t(255) : uint8_t(0);
}

void TFlashImage::ConvertToJPEG(int quality, bool progressive) {
  if (IsJPEG || width_ <= 1 || height_ <= 1 || !reader_ || reader_->Empty()) return;
  if (state_ != dsMemory && state_ != dsLossless) return;
  TBMPReader& r = *reader_;
  std::vector<uint8_t> alpha;
  TRGBImage pic;
  pic.Width = width_;
  pic.Height = height_;
  pic.Pixels.reserve(static_cast<size_t>(width_) * height_ * 3);
  // The alpha plane is the transparency the lossless form would have had:
  // a 32-bit image's own or colour-derived alpha (as the movie's alpha
  // detection decides), a colour-mapped image's clear palette entries.
  bool mapped = r.BitCount() <= 8 && HasAlpha;
  bool keepAlpha = format_ == kFormat32 || mapped;
  bool own = UsesOwnAlpha();
  if (keepAlpha) alpha.reserve(static_cast<size_t>(width_) * height_);
  for (int row = 0; row < height_; ++row)
    for (int col = 0; col < width_; ++col) {
      TBMPColor k = r.GetPixel(row, col);
      pic.Pixels.insert(pic.Pixels.end(), {k.R, k.G, k.B});
      if (format_ == kFormat32)
        alpha.push_back(PixelAlpha(row, col, own));
      else if (mapped)
        alpha.push_back(r.Colors()[r.GetPixelValue(row, col) & 0xFF].Alpha);
    }
  data_ = EncodeJPEG(pic, quality, progressive);
  state_ = dsJPEGMemory;
  IsJPEG = true;
  alpha_ = std::move(alpha);
  HasAlpha = !alpha_.empty();
}

void TFlashImage::BuildLossless() {
  TBMPReader& r = Reader();
  std::vector<uint8_t> raw;
  const int w = width_, h = height_;
  if (format_ == kFormat32) {
    bool own = UsesOwnAlpha();
    raw.reserve(static_cast<size_t>(w) * h * 4);
    for (int row = 0; row < h; ++row)
      for (int col = 0; col < w; ++col) {
        TBMPColor k = r.GetPixel(row, col);
        uint8_t a = PixelAlpha(row, col, own);
        if (a == 0)
          raw.insert(raw.end(), {0, 0, 0, 0});
        else
          raw.insert(raw.end(), {a, k.R, k.G, k.B});
      }
  } else if (format_ == 3) {
    for (int i = 0; i < colorCount_; ++i) {
      const TBMPQuad& q = r.Colors()[static_cast<size_t>(i)];
      raw.insert(raw.end(), {q.Red, q.Green, q.Blue});
      if (HasAlpha) raw.push_back(q.Alpha);
    }
    for (int row = 0; row < h; ++row) {
      for (int col = 0; col < w; ++col) raw.push_back(static_cast<uint8_t>(r.GetPixelValue(row, col)));
      raw.insert(raw.end(), static_cast<size_t>(paddedWidth_ - w), 0);
    }
  } else if (format_ == 4) {
    for (int row = 0; row < h; ++row) {
      for (int col = 0; col < w; ++col) {
        uint32_t v = r.GetPixelValue(row, col);
        raw.push_back(static_cast<uint8_t>(v >> 8));
        raw.push_back(static_cast<uint8_t>(v));
      }
      raw.insert(raw.end(), static_cast<size_t>(paddedWidth_ - w) * 2, 0);
    }
  } else {
    for (int row = 0; row < h; ++row)
      for (int col = 0; col < w; ++col) {
        TBMPColor k = r.GetPixel(row, col);
        raw.insert(raw.end(), {0xFF, k.R, k.G, k.B});
      }
  }
  data_ = Deflate(raw);
  state_ = dsLossless;
}

std::vector<uint8_t> TFlashImage::JPEGBytes() {
  if (state_ == dsJPEGFile || state_ == dsJPEGStream) return ReadWholeFile(fileName_);
  return data_;
}

const std::vector<uint8_t>& TFlashImage::Data() {
  if (IsJPEG) {
    if (state_ == dsJPEGFile || state_ == dsJPEGStream) data_ = ReadWholeFile(fileName_);
  } else if (data_.empty() && reader_ && !reader_->Empty()) {
    BuildLossless();
  }
  return data_;
}

void TFlashImage::WriteToStream(TBitsEngine& be) {
  if (IsJPEG) {
    std::vector<uint8_t> jpeg = JPEGBytes();
    auto writeJPEG = [jpeg](TSWFDataObject&, TBitsEngine& out) {
      static const uint8_t kPrefix[4] = {0xFF, 0xD9, 0xFF, 0xD8};
      out.FlushBits(true);
      out.Stream().Write(kPrefix, 4);
      if (!jpeg.empty()) out.Stream().Write(jpeg.data(), jpeg.size());
    };
    if (!alpha_.empty()) {
      TSWFDefineBitsJPEG3 tag;
      tag.CharacterId = CharacterId();
      tag.OnDataWrite = writeJPEG;
      tag.SetAlphaBytes(Deflate(alpha_));
      tag.WriteToStream(be);
    } else {
      TSWFDefineBitsJPEG2 tag;
      tag.CharacterId = CharacterId();
      tag.OnDataWrite = writeJPEG;
      tag.WriteToStream(be);
    }
    return;
  }
  std::unique_ptr<TSWFDefineBitsLossless> tag;
  if (HasAlpha)
    tag = std::make_unique<TSWFDefineBitsLossless2>();
  else
    tag = std::make_unique<TSWFDefineBitsLossless>();
  tag->CharacterId = CharacterId();
  tag->BitmapFormat = format_ == kFormat32 ? 5 : format_;
  tag->Width = width_;
  tag->Height = height_;
  tag->BitmapColorTableSize = static_cast<uint8_t>(colorCount_ > 0 ? colorCount_ - 1 : 0);
  tag->SetDataBytes(Data());
  tag->WriteToStream(be);
}

}  // namespace sw
