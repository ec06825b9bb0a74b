// Shape records: end, style change, straight edge and curved edge, and the
// reader of a record list (used by shape tags, glyphs and morph shapes).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bits_engine.h"
#include "fill_style.h"
#include "line_style.h"

namespace sw {

enum : uint8_t {
  kShapeRecordEnd = 0,
  kShapeRecordStyleChange = 1,
  kShapeRecordStraightEdge = 2,
  kShapeRecordCurvedEdge = 3,
};

class TSWFShapeRecord {
 public:
  explicit TSWFShapeRecord(uint8_t type) : RecordType(type) {}
  virtual ~TSWFShapeRecord() = default;

  virtual void Assign(const TSWFShapeRecord& source) = 0;
  virtual void WriteToStream(TBitsEngine& be) = 0;
  // A deep copy (new styles included).
  virtual std::unique_ptr<TSWFShapeRecord> Clone() const = 0;
  // One line for dumps ("line 100 0").
  virtual std::string DescribeText() const = 0;

  const uint8_t RecordType;
};

using TSWFShapeRecordList = std::vector<std::shared_ptr<TSWFShapeRecord>>;

class TSWFEndShapeRecord : public TSWFShapeRecord {
 public:
  TSWFEndShapeRecord() : TSWFShapeRecord(kShapeRecordEnd) {}
  void Assign(const TSWFShapeRecord&) override {}
  // Six 0 bits.
  void WriteToStream(TBitsEngine& be) override;
  std::unique_ptr<TSWFShapeRecord> Clone() const override;
  std::string DescribeText() const override { return "end"; }
};

class TSWFStraightEdgeRecord : public TSWFShapeRecord {
 public:
  TSWFStraightEdgeRecord(int32_t dx = 0, int32_t dy = 0) : TSWFShapeRecord(kShapeRecordStraightEdge), DeltaX(dx), DeltaY(dy) {}
  void Assign(const TSWFShapeRecord& source) override;
  void WriteToStream(TBitsEngine& be) override;
  std::unique_ptr<TSWFShapeRecord> Clone() const override;
  std::string DescribeText() const override;

  int32_t DeltaX = 0, DeltaY = 0;  // twips

 protected:
  explicit TSWFStraightEdgeRecord(uint8_t type) : TSWFShapeRecord(type) {}
};

// A style change; its move-to point (absolute, twips) lives in the inherited
// deltas (MoveDeltaX/MoveDeltaY).
class TSWFStyleChangeRecord : public TSWFStraightEdgeRecord {
 public:
  TSWFStyleChangeRecord() : TSWFStraightEdgeRecord(kShapeRecordStyleChange) {}

  void Assign(const TSWFShapeRecord& source) override;
  void WriteToStream(TBitsEngine& be) override;
  std::unique_ptr<TSWFShapeRecord> Clone() const override;
  std::string DescribeText() const override;

  int32_t MoveDeltaX() const { return DeltaX; }
  int32_t MoveDeltaY() const { return DeltaY; }
  void SetMoveDeltaX(int32_t v) { DeltaX = v; }
  void SetMoveDeltaY(int32_t v) { DeltaY = v; }
  // Sets the point and the move flag.
  void SetMoveTo(int32_t x, int32_t y) {
    DeltaX = x;
    DeltaY = y;
    StateMoveTo = true;
  }

  uint16_t FillStyle0() const { return fill0_; }
  uint16_t FillStyle1() const { return fill1_; }
  uint16_t LineStyle() const { return line_; }
  // Each setter sets its state flag.
  void SetFillStyle0(uint16_t v) { fill0_ = v; StateFillStyle0 = true; }
  void SetFillStyle1(uint16_t v) { fill1_ = v; StateFillStyle1 = true; }
  void SetLineStyle(uint16_t v) { line_ = v; StateLineStyle = true; }

  // Created on first access; asking for either sets StateNewStyles.
  TSWFFillStyleList& NewFillStyles() {
    StateNewStyles = true;
    return newFills_;
  }
  TSWFLineStyleList& NewLineStyles() {
    StateNewStyles = true;
    return newLines_;
  }
  const TSWFFillStyleList& NewFillStylesView() const { return newFills_; }
  const TSWFLineStyleList& NewLineStylesView() const { return newLines_; }

  bool StateMoveTo = false;
  bool StateFillStyle0 = false;
  bool StateFillStyle1 = false;
  bool StateLineStyle = false;
  bool StateNewStyles = false;
  // Filled in by the shape writer before the record is written; after
  // writing new styles they hold the bit counts of the new arrays.
  uint8_t FillBits = 0;
  uint8_t LineBits = 0;
  bool HasAlpha = false;

 private:
  uint16_t fill0_ = 0, fill1_ = 0, line_ = 0;
  TSWFFillStyleList newFills_;
  TSWFLineStyleList newLines_;
};

class TSWFCurvedEdgeRecord : public TSWFShapeRecord {
 public:
  TSWFCurvedEdgeRecord(int32_t cx = 0, int32_t cy = 0, int32_t ax = 0, int32_t ay = 0)
      : TSWFShapeRecord(kShapeRecordCurvedEdge), ControlDeltaX(cx), ControlDeltaY(cy), AnchorDeltaX(ax), AnchorDeltaY(ay) {}
  void Assign(const TSWFShapeRecord& source) override;
  // Nothing at all when every delta is 0.
  void WriteToStream(TBitsEngine& be) override;
  std::unique_ptr<TSWFShapeRecord> Clone() const override;
  std::string DescribeText() const override;

  int32_t ControlDeltaX = 0, ControlDeltaY = 0;  // from the start point
  int32_t AnchorDeltaX = 0, AnchorDeltaY = 0;    // from the control point
};

// A fresh record of the same kind with the same state.
std::shared_ptr<TSWFShapeRecord> CloneShapeRecord(const TSWFShapeRecord& source);
// Deep copies of every record.
TSWFShapeRecordList CloneShapeRecords(const TSWFShapeRecordList& source);

// Reads records until an end record (which is appended), starting with the
// given bit counts. New styles in style-change records are read with
// `hasAlpha`; `lineStyle2` reads their line styles as LINESTYLE2. Throws
// EStreamError when the input ends first.
void ReadShapeRecords(TBitsEngine& be, TSWFShapeRecordList& list, uint8_t fillBits, uint8_t lineBits,
                      bool hasAlpha = true, bool lineStyle2 = false);

class TSWFDefineShape;
// The form used with a shape tag: alpha and line-style kind from the shape
// (true alpha and plain line styles when shape is nullptr).
void ReadShapeRecords(TBitsEngine& be, TSWFShapeRecordList& list, uint8_t fillBits, uint8_t lineBits,
                      const TSWFDefineShape* shape);

// Writes records with the counting rules of a shape tag: style changes take
// hasAlpha and the current bit counts (dropping index flags when no style of
// that kind exists), an end record is written only last, and one always ends
// the list. Bits are not flushed.
void WriteShapeRecords(TBitsEngine& be, const TSWFShapeRecordList& list, uint8_t fillBits, uint8_t lineBits,
                       bool hasAlpha);

}  // namespace sw
