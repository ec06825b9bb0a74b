// TFlashImage: the movie's bitmap character. It takes JPEG files and BMP
// files or streams and writes itself as DefineBitsJPEG2, DefineBitsJPEG3
// (JPEG with an alpha plane), DefineBitsLossless or DefineBitsLossless2.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bmp_reader.h"
#include "flash_object.h"

namespace sw {

class TFlashImage : public TFlashIDObject {
 public:
  enum TDataState : int { dsNothing = 0, dsMemory = 1, dsLossless = 2, dsJPEGFile = 3, dsJPEGMemory = 4, dsJPEGStream = 5 };
  // Internal lossless format of 32-bit sources with alpha; written as 5.
  static constexpr uint8_t kFormat32 = 6;

  // Receives images of formats the class does not read itself.
  using TLoaderHook = std::function<void(TFlashImage& image, const std::string& fileName)>;
  static TLoaderHook& LoaderHook();

  explicit TFlashImage(TFlashMovie* owner = nullptr, const std::string& fileName = "");

  void Assign(const TBasedSWFObject& source) override;
  uint8_t MinVersion() const override { return HasAlpha ? 3 : 2; }
  bool IsResource() const override { return true; }
  void WriteToStream(TBitsEngine& be) override;

  void LoadFromFile(const std::string& fileName);
  void LoadFromStream(TStream& bmpStream);
  // Loads a GDI bitmap (a DIB section or a compatible bitmap) into the
  // reader and prepares the image from it.
  void LoadFromHandle(const gdi::HBITMAP& bitmap);
  void PrepareFromReader();

  // Colour-mapped images: entries with this RGB take its alpha (a packed
  // colour, PackRGBA); alpha 0 also clears the entry to black.
  void SetAlphaColor(uint32_t rgba);
  void SetAlphaIndex(int index, uint8_t alpha);
  void LoadAlphaFromFile(const std::string& fileName);
  // Re-encodes a lossless image as JPEG (baseline unless `progressive`)
  // and keeps its transparency as the alpha plane of DefineBitsJPEG3.
  void ConvertToJPEG(int quality, bool progressive = false);
  // On (the default): a progressive JPEG file is decoded and re-encoded as
  // baseline when loaded. Off: JPEG files are always copied as they are.
  bool ProgressiveJPEG() const { return progressive_; }
  void SetProgressiveJPEG(bool value);

  TBMPReader& Reader();
  const std::string& FileName() const { return fileName_; }
  int DataState() const { return state_; }
  bool IsJPEG = false;
  bool HasAlpha = false;
  uint16_t Width() const { return width_; }
  uint16_t Height() const { return height_; }
  uint8_t LosslessFormat() const { return format_; }
  int ColorCount() const { return colorCount_; }
  // JPEG bytes, or the compressed lossless data (built on first use).
  const std::vector<uint8_t>& Data();
  // One alpha byte per pixel, rows top-down (JPEG only).
  const std::vector<uint8_t>& AlphaPlane() const { return alpha_; }

 private:
  void BuildLossless();
  std::vector<uint8_t> JPEGBytes();
  void MakeBaseline();
  // 32-bit images: whether the pixels' own alpha bytes are written (the
  // movie's alpha detection on, or no movie, and some alpha byte nonzero);
  // otherwise black is clear and every other colour opaque.
  bool UsesOwnAlpha();
  uint8_t PixelAlpha(int row, int col, bool own);

  std::string fileName_;
  int state_ = dsNothing;
  std::vector<uint8_t> data_;
  std::vector<uint8_t> alpha_;
  std::unique_ptr<TBMPReader> reader_;
  uint16_t width_ = 0, height_ = 0;
  int paddedWidth_ = 0;
  uint8_t format_ = 0;
  int colorCount_ = 0;
  bool progressive_ = true;
};

}  // namespace sw
