// Shared body of the sound fuzz targets: the input read as a file of one
// kind, loaded into a sound, written as an event sound and as stream blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <vector>

#include "movie/sound.h"
#include "movie/wave_reader.h"

inline int FuzzSound(const uint8_t* data, size_t size, sw::TWaveReader::TKind kind) {
  if (size < 1) return 0;
  // The first byte picks the settings.
  uint8_t settings = data[0];
  auto stream = std::make_unique<sw::TMemoryStream>(std::vector<uint8_t>(data + 1, data + size));
  try {
    sw::TFlashSound sound;
    sound.LoadFromReader(std::make_unique<sw::TWaveReader>(std::move(stream), kind, "fuzz"));
    sound.SetWaveCompressBit(settings & 7);
    sound.Loop = settings & 8;
    sound.InitialSeek = static_cast<int16_t>((settings >> 4) * 300 - 2000);
    sw::TMemoryStream out;
    sw::TBitsEngine be(out);
    sound.WriteToStream(be);
    sw::TSWFSoundStreamHead2 head;
    sound.PrepareStreamHead(head, (settings & 0x40) ? 7.5 : 24);
    for (int i = 0; i < 40; ++i) sound.WriteStreamBlock(be);
  } catch (const sw::ESWFError&) {
  } catch (const sw::EStreamError&) {
  }
  return 0;
}
