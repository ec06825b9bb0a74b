#include "shape_record.h"

#include <algorithm>
#include <cstdlib>

#include "shape_tags.h"

namespace sw {

namespace {
uint32_t Bits(int32_t v) { return static_cast<uint32_t>(v); }
}  // namespace

// --- end

void TSWFEndShapeRecord::WriteToStream(TBitsEngine& be) { be.WriteBits(0, 6); }
std::unique_ptr<TSWFShapeRecord> TSWFEndShapeRecord::Clone() const { return std::make_unique<TSWFEndShapeRecord>(); }

// --- straight edge

void TSWFStraightEdgeRecord::Assign(const TSWFShapeRecord& source) {
  if (auto* s = dynamic_cast<const TSWFStraightEdgeRecord*>(&source)) {
    DeltaX = s->DeltaX;
    DeltaY = s->DeltaY;
  }
}

void TSWFStraightEdgeRecord::WriteToStream(TBitsEngine& be) {
  be.WriteBits(3, 2);  // edge, straight
  uint8_t n = std::max<uint8_t>(SignedBitsCountOfMax({DeltaX, DeltaY}), 2);
  be.WriteBits(n - 2u, 4);
  if (DeltaX != 0 && DeltaY != 0) {
    be.WriteBit(true);
    be.WriteBits(Bits(DeltaX), n);
    be.WriteBits(Bits(DeltaY), n);
  } else {
    be.WriteBit(false);
    bool vertical = DeltaX == 0;
    be.WriteBit(vertical);
    be.WriteBits(Bits(vertical ? DeltaY : DeltaX), n);
  }
}

std::unique_ptr<TSWFShapeRecord> TSWFStraightEdgeRecord::Clone() const {
  return std::make_unique<TSWFStraightEdgeRecord>(DeltaX, DeltaY);
}

std::string TSWFStraightEdgeRecord::DescribeText() const {
  return "line " + std::to_string(DeltaX) + " " + std::to_string(DeltaY);
}

// --- style change

void TSWFStyleChangeRecord::Assign(const TSWFShapeRecord& source) {
  TSWFStraightEdgeRecord::Assign(source);
  auto* s = dynamic_cast<const TSWFStyleChangeRecord*>(&source);
  if (!s) return;
  StateMoveTo = s->StateMoveTo;
  StateFillStyle0 = s->StateFillStyle0;
  StateFillStyle1 = s->StateFillStyle1;
  StateLineStyle = s->StateLineStyle;
  StateNewStyles = s->StateNewStyles;
  FillBits = s->FillBits;
  LineBits = s->LineBits;
  HasAlpha = s->HasAlpha;
  fill0_ = s->fill0_;
  fill1_ = s->fill1_;
  line_ = s->line_;
  newFills_.clear();
  for (const auto& f : s->newFills_) newFills_.push_back(f->Clone());
  newLines_.clear();
  for (const auto& l : s->newLines_) newLines_.push_back(l->Clone());
}

void TSWFStyleChangeRecord::WriteToStream(TBitsEngine& be) {
  bool move = StateMoveTo || !(StateLineStyle || StateFillStyle1 || StateFillStyle0);
  be.WriteBit(false);
  be.WriteBit(StateNewStyles);
  be.WriteBit(StateLineStyle);
  be.WriteBit(StateFillStyle1);
  be.WriteBit(StateFillStyle0);
  be.WriteBit(move);
  if (move) {
    uint8_t n = SignedBitsCountOfMax({DeltaX, DeltaY});
    be.WriteBits(n, 5);
    be.WriteBits(Bits(DeltaX), n);
    be.WriteBits(Bits(DeltaY), n);
  }
  if (StateFillStyle0) be.WriteBits(fill0_, FillBits);
  if (StateFillStyle1) be.WriteBits(fill1_, FillBits);
  if (StateLineStyle) be.WriteBits(line_, LineBits);
  if (StateNewStyles) {
    be.FlushBits(true);
    WriteFillStyleArray(be, newFills_, HasAlpha);
    WriteLineStyleArray(be, newLines_, HasAlpha);
    be.FlushBits(true);
    FillBits = BitsCount(static_cast<uint32_t>(newFills_.size()));
    LineBits = BitsCount(static_cast<uint32_t>(newLines_.size()));
    be.WriteBits(FillBits, 4);
    be.WriteBits(LineBits, 4);
  }
}

std::unique_ptr<TSWFShapeRecord> TSWFStyleChangeRecord::Clone() const {
  auto c = std::make_unique<TSWFStyleChangeRecord>();
  c->Assign(*this);
  return c;
}

std::string TSWFStyleChangeRecord::DescribeText() const {
  std::string s = "style";
  if (StateMoveTo) s += " move " + std::to_string(DeltaX) + " " + std::to_string(DeltaY);
  if (StateFillStyle0) s += " fill0 " + std::to_string(fill0_);
  if (StateFillStyle1) s += " fill1 " + std::to_string(fill1_);
  if (StateLineStyle) s += " line " + std::to_string(line_);
  if (StateNewStyles) {
    s += " newStyles " + std::to_string(newFills_.size()) + " fills " + std::to_string(newLines_.size()) + " lines";
    for (const auto& f : newFills_) s += " {fill " + f->DescribeText() + "}";
    for (const auto& l : newLines_) s += " {line " + l->DescribeText() + "}";
  }
  return s;
}

// --- curved edge

void TSWFCurvedEdgeRecord::Assign(const TSWFShapeRecord& source) {
  if (auto* s = dynamic_cast<const TSWFCurvedEdgeRecord*>(&source)) {
    ControlDeltaX = s->ControlDeltaX;
    ControlDeltaY = s->ControlDeltaY;
    AnchorDeltaX = s->AnchorDeltaX;
    AnchorDeltaY = s->AnchorDeltaY;
  }
}

void TSWFCurvedEdgeRecord::WriteToStream(TBitsEngine& be) {
  if (ControlDeltaX == 0 && ControlDeltaY == 0 && AnchorDeltaX == 0 && AnchorDeltaY == 0) return;
  be.WriteBits(2, 2);  // edge, curved
  uint8_t n = SignedBitsCountOfMax({ControlDeltaX, ControlDeltaY, AnchorDeltaX, AnchorDeltaY});
  be.WriteBits(n - 2u, 4);
  be.WriteBits(Bits(ControlDeltaX), n);
  be.WriteBits(Bits(ControlDeltaY), n);
  be.WriteBits(Bits(AnchorDeltaX), n);
  be.WriteBits(Bits(AnchorDeltaY), n);
}

std::unique_ptr<TSWFShapeRecord> TSWFCurvedEdgeRecord::Clone() const {
  return std::make_unique<TSWFCurvedEdgeRecord>(ControlDeltaX, ControlDeltaY, AnchorDeltaX, AnchorDeltaY);
}

std::string TSWFCurvedEdgeRecord::DescribeText() const {
  return "curve " + std::to_string(ControlDeltaX) + " " + std::to_string(ControlDeltaY) + " " +
         std::to_string(AnchorDeltaX) + " " + std::to_string(AnchorDeltaY);
}

// --- lists

std::shared_ptr<TSWFShapeRecord> CloneShapeRecord(const TSWFShapeRecord& source) { return source.Clone(); }

TSWFShapeRecordList CloneShapeRecords(const TSWFShapeRecordList& source) {
  TSWFShapeRecordList out;
  out.reserve(source.size());
  for (const auto& r : source) out.push_back(r->Clone());
  return out;
}

void WriteShapeRecords(TBitsEngine& be, const TSWFShapeRecordList& list, uint8_t fillBits, uint8_t lineBits,
                       bool hasAlpha) {
  uint8_t f = fillBits, l = lineBits;
  for (size_t i = 0; i < list.size(); ++i) {
    TSWFShapeRecord& r = *list[i];
    bool last = i + 1 == list.size();
    if (r.RecordType == kShapeRecordStyleChange) {
      auto& sc = static_cast<TSWFStyleChangeRecord&>(r);
      sc.HasAlpha = hasAlpha;
      sc.FillBits = f;
      sc.LineBits = l;
      if (!sc.StateNewStyles) {
        if (f == 0) {
          sc.StateFillStyle0 = false;
          sc.StateFillStyle1 = false;
        }
        if (l == 0) sc.StateLineStyle = false;
      }
      sc.WriteToStream(be);
      if (sc.StateNewStyles) {
        f = sc.FillBits;
        l = sc.LineBits;
      }
    } else if (r.RecordType == kShapeRecordEnd) {
      if (last) r.WriteToStream(be);
    } else {
      r.WriteToStream(be);
    }
  }
  if (list.empty() || list.back()->RecordType != kShapeRecordEnd) TSWFEndShapeRecord().WriteToStream(be);
}

void ReadShapeRecords(TBitsEngine& be, TSWFShapeRecordList& list, uint8_t fillBits, uint8_t lineBits, bool hasAlpha,
                      bool lineStyle2) {
  unsigned f = fillBits, l = lineBits;
  for (;;) {
    if (be.ReadBit()) {
      if (be.ReadBit()) {
        unsigned n = be.ReadBits(4) + 2;
        auto edge = std::make_shared<TSWFStraightEdgeRecord>();
        if (be.ReadBit()) {
          edge->DeltaX = be.ReadSBits(n);
          edge->DeltaY = be.ReadSBits(n);
        } else if (be.ReadBit()) {
          edge->DeltaY = be.ReadSBits(n);
        } else {
          edge->DeltaX = be.ReadSBits(n);
        }
        list.push_back(std::move(edge));
      } else {
        unsigned n = be.ReadBits(4) + 2;
        auto curve = std::make_shared<TSWFCurvedEdgeRecord>();
        curve->ControlDeltaX = be.ReadSBits(n);
        curve->ControlDeltaY = be.ReadSBits(n);
        curve->AnchorDeltaX = be.ReadSBits(n);
        curve->AnchorDeltaY = be.ReadSBits(n);
        list.push_back(std::move(curve));
      }
      continue;
    }
    uint32_t flags = be.ReadBits(5);
    if (flags == 0) {
      list.push_back(std::make_shared<TSWFEndShapeRecord>());
      break;
    }
    auto sc = std::make_shared<TSWFStyleChangeRecord>();
    bool newStyles = flags & 0x10, line = flags & 0x08, fill1 = flags & 0x04, fill0 = flags & 0x02,
         move = flags & 0x01;
    if (move) {
      unsigned n = be.ReadBits(5);
      int32_t x = be.ReadSBits(n);
      int32_t y = be.ReadSBits(n);
      sc->SetMoveTo(x, y);
    }
    if (fill0) sc->SetFillStyle0(static_cast<uint16_t>(be.ReadBits(f)));
    if (fill1) sc->SetFillStyle1(static_cast<uint16_t>(be.ReadBits(f)));
    if (line) sc->SetLineStyle(static_cast<uint16_t>(be.ReadBits(l)));
    sc->FillBits = static_cast<uint8_t>(f);
    sc->LineBits = static_cast<uint8_t>(l);
    sc->HasAlpha = hasAlpha;
    if (newStyles) {
      be.FlushBits(false);
      ReadFillStyleArray(be, sc->NewFillStyles(), hasAlpha);
      ReadLineStyleArray(be, sc->NewLineStyles(), hasAlpha, lineStyle2);
      be.FlushBits(false);
      uint8_t counts = be.ReadByte();
      f = counts >> 4;
      l = counts & 0x0F;
      sc->FillBits = static_cast<uint8_t>(f);
      sc->LineBits = static_cast<uint8_t>(l);
    }
    list.push_back(std::move(sc));
  }
  be.FlushBits(false);
}

void ReadShapeRecords(TBitsEngine& be, TSWFShapeRecordList& list, uint8_t fillBits, uint8_t lineBits,
                      const TSWFDefineShape* shape) {
  bool hasAlpha = shape ? shape->HasAlpha : true;
  bool style2 = shape && shape->TagID == 83;
  ReadShapeRecords(be, list, fillBits, lineBits, hasAlpha, style2);
}

}  // namespace sw
