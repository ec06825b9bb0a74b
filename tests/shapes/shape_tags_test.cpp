// Shape tags, styles and records: the exact bytes the writer chooses, and
// every written shape reading back through the stream reader unchanged.
#include <gtest/gtest.h>

#include <functional>

#include "shape_test_util.h"
#include "swf/morph_tags.h"
#include "swf/shape_tags.h"
#include "swf/swf_dump.h"
#include "swf/tag_registry.h"

namespace {

using namespace sw;
using shapes_test::Bytes;
using shapes_test::Hex;

std::shared_ptr<TSWFStyleChangeRecord> Style() { return std::make_shared<TSWFStyleChangeRecord>(); }
std::shared_ptr<TSWFShapeRecord> Line(int32_t dx, int32_t dy) { return std::make_shared<TSWFStraightEdgeRecord>(dx, dy); }
std::shared_ptr<TSWFShapeRecord> Curve(int32_t cx, int32_t cy, int32_t ax, int32_t ay) {
  return std::make_shared<TSWFCurvedEdgeRecord>(cx, cy, ax, ay);
}
std::shared_ptr<TSWFShapeRecord> End() { return std::make_shared<TSWFEndShapeRecord>(); }

std::shared_ptr<TSWFColorFill> Solid(uint32_t rgba) {
  auto f = std::make_shared<TSWFColorFill>();
  f->Color.SetRGBA(rgba);
  return f;
}

// --- records

struct RecordCase {
  std::string name;
  std::function<TSWFShapeRecordList()> records;
  uint8_t fillBits, lineBits;
  Bytes bytes;
};
void PrintTo(const RecordCase& c, std::ostream* out) { *out << c.name; }

class RecordBytes : public ::testing::TestWithParam<RecordCase> {};

TEST_P(RecordBytes, WrittenExactly) {
  const RecordCase& c = GetParam();
  EXPECT_EQ(Hex(shapes_test::RecordBytes(c.records(), c.fillBits, c.lineBits)), Hex(c.bytes));
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, RecordBytes,
    ::testing::Values(
        RecordCase{"empty_list_is_one_end_record", [] { return TSWFShapeRecordList{}; }, 1, 0, {0x00}},
        // No style flag: the move flag is written as 1 with the (3, -2) deltas in 3 bits.
        RecordCase{"style_change_without_flags_moves",
                   [] {
                     auto s = Style();
                     s->SetMoveDeltaX(3);
                     s->SetMoveDeltaY(-2);
                     return TSWFShapeRecordList{s};
                   },
                   0, 0, {0x04, 0x6F, 0x00}},
        // FillStyle1 without fill styles loses its flag and index.
        RecordCase{"fill_index_dropped_without_fill_styles",
                   [] {
                     auto s = Style();
                     s->SetFillStyle1(1);
                     return TSWFShapeRecordList{s};
                   },
                   0, 0, {0x04, 0x00, 0x00}},
        // Move (0,0) in 0 bits, fill1 = 1 in 1 bit, line = 2 in 2 bits.
        RecordCase{"style_indices_in_current_bits",
                   [] {
                     auto s = Style();
                     s->SetMoveTo(0, 0);
                     s->SetFillStyle1(1);
                     s->SetLineStyle(2);
                     return TSWFShapeRecordList{s};
                   },
                   1, 2, {0x34, 0x18, 0x00}},
        RecordCase{"vertical_line", [] { return TSWFShapeRecordList{Line(0, 100)}; }, 0, 0, {0xD9, 0x64, 0x00}},
        RecordCase{"horizontal_line", [] { return TSWFShapeRecordList{Line(100, 0)}; }, 0, 0, {0xD8, 0x64, 0x00}},
        RecordCase{"zero_line_is_vertical_with_two_bits", [] { return TSWFShapeRecordList{Line(0, 0)}; }, 0, 0,
                   {0xC1, 0x00}},
        RecordCase{"general_line", [] { return TSWFShapeRecordList{Line(3, -4)}; }, 0, 0, {0xCA, 0x78, 0x00}},
        RecordCase{"zero_curve_writes_nothing", [] { return TSWFShapeRecordList{Curve(0, 0, 0, 0)}; }, 0, 0, {0x00}},
        RecordCase{"curve", [] { return TSWFShapeRecordList{Curve(1, 2, -3, 4)}; }, 0, 0, {0x88, 0x4B, 0x50, 0x00}},
        RecordCase{"end_record_only_last",
                   [] { return TSWFShapeRecordList{Line(0, 100), End(), Line(100, 0), End()}; }, 0, 0,
                   {0xD9, 0x64, 0xD8, 0x64, 0x00}}),
    [](const auto& info) { return info.param.name; });

// --- style arrays

TEST(ShapeStyles, StyleCountsAboveTwoHundredFiftyFourTakeThreeBytes) {
  for (auto [count, prefix] : {std::pair<size_t, Bytes>{254, {0xFE}}, {255, {0xFF, 0xFF, 0x00}}, {300, {0xFF, 0x2C, 0x01}}}) {
    TSWFFillStyleList fills;
    for (size_t i = 0; i < count; ++i) fills.push_back(Solid(0xFF000000u | static_cast<uint32_t>(i)));
    TMemoryStream out;
    TBitsEngine be(out);
    WriteFillStyleArray(be, fills, false);
    ASSERT_EQ(out.Bytes().size(), prefix.size() + count * 4) << count;
    EXPECT_EQ(Hex(Bytes(out.Bytes().begin(), out.Bytes().begin() + static_cast<long>(prefix.size()))), Hex(prefix));

    // And back.
    out.SetPosition(0);
    TBitsEngine in(out);
    TSWFFillStyleList read;
    ReadFillStyleArray(in, read, false);
    EXPECT_EQ(read.size(), count);
  }
}

TEST(ShapeStyles, FocalPointKeepsTwoHundredFiftyFiveSteps) {
  TSWFFocalGradientFill fill;
  for (auto [f, raw, back] : {std::tuple{1.0, 255, 1.0}, {-1.0, -255, -1.0}, {0.5, 128, 128 / 255.0},
                              {3.0, 255, 1.0}, {-7.5, -255, -1.0}, {0.0, 0, 0.0}}) {
    fill.SetFocalPoint(f);
    EXPECT_EQ(fill.FocalPointRaw, raw) << f;
    EXPECT_DOUBLE_EQ(fill.FocalPoint(), back) << f;
  }
}

TEST(ShapeStyles, LineStyle2Layout) {
  TSWFLineStyle2 style;
  style.Width = 20;
  style.StartCapStyle = 1;
  style.JoinStyle = 2;
  style.NoHScaleFlag = true;
  style.NoClose = true;
  style.EndCapStyle = 2;
  style.MiterLimitFactor = 3.0f;
  style.Color.SetRGBA(0x44332211);
  TMemoryStream out;
  TBitsEngine be(out);
  style.WriteToStream(be);
  EXPECT_EQ(Hex(out.Bytes()), "14 00 64 06 00 03 11 22 33 44");

  // With a fill the colour gives way to the fill style (always with alpha).
  style.JoinStyle = 0;
  style.HasFillFlag = true;
  auto& fill = static_cast<TSWFColorFill&>(style.SetFillType(kFillSolid));
  fill.Color.SetRGBA(0x80FF0000);
  EXPECT_EQ(&style.SetFillType(kFillSolid), &fill) << "same type keeps the fill object";
  TMemoryStream out2;
  TBitsEngine be2(out2);
  style.WriteToStream(be2);
  EXPECT_EQ(Hex(out2.Bytes()), "14 00 4C 06 00 00 00 FF 80");
}

TEST(ShapeStyles, GradientAssignKeepsItsOwnModesButFocalCopiesThem) {
  TSWFGradientFill source(kFillRadialGradient);
  source.SpreadMode = 2;
  source.InterpolationMode = 1;
  source.GradientCount = 2;
  source.Ratio(1) = 0;
  source.Ratio(2) = 255;
  source.GradientColor(2).SetRGBA(0xFF00FF00);
  source.GradientMatrix.SetTranslate(5, 6);

  TSWFGradientFill linear;
  linear.Assign(source);
  EXPECT_EQ(linear.FillStyleType, kFillRadialGradient);
  EXPECT_EQ(linear.SpreadMode, 0);
  EXPECT_EQ(linear.InterpolationMode, 0);
  EXPECT_EQ(linear.GradientCount, 2);
  EXPECT_EQ(linear.Ratio(2), 255);
  EXPECT_EQ(linear.GradientColor(2).RGBA(), 0xFF00FF00u);
  EXPECT_EQ(linear.GradientMatrix, source.GradientMatrix);

  TSWFFocalGradientFill focal;
  focal.Assign(source);
  EXPECT_EQ(focal.SpreadMode, 2);
  EXPECT_EQ(focal.InterpolationMode, 1);
  EXPECT_THROW(linear.Ratio(16), std::out_of_range);
  EXPECT_THROW(linear.Ratio(0), std::out_of_range);
}

// --- shape tags

TEST(ShapeTags, OneSolidFillAndNoRecords) {
  TSWFDefineShape shape;
  shape.ShapeId = 1;
  shape.FillStyles.push_back(Solid(0xFF0000FF));
  EXPECT_EQ(Hex(shapes_test::TagBytes(shape)), "8B 00 01 00 00 01 00 FF 00 00 00 10 00");
}

TEST(ShapeTags, VersionsCodesAndAlpha) {
  struct Row {
    std::unique_ptr<TSWFDefineShape> tag;
    uint16_t code;
    bool alpha;
    uint8_t version;
  };
  Row rows[] = {{std::make_unique<TSWFDefineShape>(), 2, false, 1},
                {std::make_unique<TSWFDefineShape2>(), 22, false, 2},
                {std::make_unique<TSWFDefineShape3>(), 32, true, 3},
                {std::make_unique<TSWFDefineShape4>(), 83, true, 8}};
  for (auto& r : rows) {
    EXPECT_EQ(r.tag->TagID, r.code);
    EXPECT_EQ(r.tag->HasAlpha, r.alpha) << r.code;
    EXPECT_EQ(r.tag->MinVersion(), r.version) << r.code;
    auto made = CreateTagObject(r.code);
    EXPECT_NE(dynamic_cast<TSWFDefineShape*>(made.get()), nullptr) << r.code;
  }
  // The movie builder writes a DefineShape3 object as DefineShape2.
  TSWFDefineShape3 asShape2;
  asShape2.TagID = 22;
  EXPECT_EQ(asShape2.MinVersion(), 2);
}

TEST(ShapeTags, ShapeWithoutAlphaWritesOpaqueRGB) {
  TSWFDefineShape2 shape;
  auto line = std::make_shared<TSWFLineStyle>();
  line->Width = 40;
  line->Color.SetRGBA(0x80112233);
  shape.LineStyles.push_back(line);
  Bytes body = shapes_test::BodyBytes(shape);
  // id, empty RECT, no fills, one line style: width 40, RGB 33 22 11, bits 0x01, end.
  EXPECT_EQ(Hex(body), "00 00 00 00 01 28 00 33 22 11 01 00");
  EXPECT_FALSE(line->Color.HasAlpha());
  EXPECT_EQ(line->Color.A(), 255) << "dropping alpha makes the colour opaque";
}

TEST(ShapeTags, DefineShape4StrokeFlags) {
  for (auto [noHScale, flags] : {std::pair{true, 0x02}, {false, 0x01}}) {
    TSWFDefineShape4 shape;
    auto line = std::make_shared<TSWFLineStyle2>();
    line->NoHScaleFlag = noHScale;
    shape.LineStyles.push_back(line);
    Bytes body = shapes_test::BodyBytes(shape);
    // id (2), ShapeBounds (1), EdgeBounds (1), then the flags byte.
    ASSERT_GT(body.size(), 4u);
    EXPECT_EQ(body[4], flags) << noHScale;
  }
  TSWFDefineShape4 bare;
  EXPECT_EQ(shapes_test::BodyBytes(bare)[4], 0x00);
}

// Shapes of every version, with styles of every kind and records of every
// kind, read back through the stream reader into equal tags.
std::vector<std::function<std::unique_ptr<TSWFDefineShape>()>> RoundTripShapes() {
  auto records = [](TSWFDefineShape& s) {
    auto first = Style();
    first->SetMoveTo(-200, 300);
    first->SetFillStyle1(1);
    first->SetLineStyle(1);
    s.ShapeRecords = {first, Line(1000, 0), Line(0, 1000), Curve(-500, 500, -500, -500), Line(0, -1000)};
    auto change = Style();
    change->SetFillStyle0(2);
    change->SetMoveTo(70000, -70000);
    s.ShapeRecords.push_back(change);
    s.ShapeRecords.push_back(Line(65535, -65535));
    // New styles switch the bit counts for the records after them.
    auto fresh = Style();
    for (int i = 0; i < 5; ++i) fresh->NewFillStyles().push_back(Solid(0xFF00FF00u + static_cast<uint32_t>(i)));
    // In a DefineShape4 every line style is a LINESTYLE2.
    std::shared_ptr<TSWFLineStyle> l;
    if (s.TagID == 83) {
      l = std::make_shared<TSWFLineStyle2>();
    } else {
      l = std::make_shared<TSWFLineStyle>();
    }
    l->Width = 7;
    fresh->NewLineStyles().push_back(l);
    fresh->SetFillStyle1(1);
    s.ShapeRecords.push_back(fresh);
    auto pick = Style();
    pick->SetFillStyle0(5);
    pick->SetLineStyle(1);
    s.ShapeRecords.push_back(pick);
    s.ShapeRecords.push_back(Curve(3, 4, 5, -6));
    s.ShapeRecords.push_back(End());
  };
  // Colours keep their alpha only in shapes that write it.
  auto styles = [](TSWFDefineShape& s) {
    uint32_t alpha = s.HasAlpha ? 0x00000000u : 0xFF000000u;
    s.FillStyles.push_back(Solid(0x80102030 | alpha));
    auto linear = std::make_shared<TSWFGradientFill>();
    linear->GradientMatrix.SetScale(0.5, 0.25);
    linear->GradientMatrix.SetSkew(0.1, -0.1);
    linear->GradientMatrix.SetTranslate(100, -100);
    linear->GradientCount = 3;
    for (int i = 1; i <= 3; ++i) {
      linear->Ratio(i) = static_cast<uint8_t>(i * 80);
      linear->GradientColor(i).SetRGBA(0xFF000000u + static_cast<uint32_t>(i * 0x10203));
    }
    s.FillStyles.push_back(linear);
    auto radial = std::make_shared<TSWFGradientFill>(kFillRadialGradient);
    radial->GradientCount = 1;
    radial->GradientColor(1).SetRGBA(0x7FFFFFFF | alpha);
    s.FillStyles.push_back(radial);
    for (uint8_t type : {0x40, 0x41, 0x42, 0x43}) {
      auto image = std::make_shared<TSWFImageFill>(type);
      image->BitmapId = 9;
      image->BitmapMatrix.SetScale(20, 20);
      s.FillStyles.push_back(image);
    }
  };
  return {
      [=] {
        auto s = std::make_unique<TSWFDefineShape>();
        s->ShapeId = 3;
        s->ShapeBounds = TSWFRect(-200, -70000, 70000, 1300);
        styles(*s);
        auto l = std::make_shared<TSWFLineStyle>();
        l->Width = 20;
        s->LineStyles.push_back(l);
        records(*s);
        return s;
      },
      [=] {
        auto s = std::make_unique<TSWFDefineShape3>();
        s->ShapeId = 4;
        styles(*s);
        auto l = std::make_shared<TSWFLineStyle>();
        l->Color.SetRGBA(0x40FFFFFF);
        s->LineStyles.push_back(l);
        records(*s);
        return s;
      },
      [=] {
        auto s = std::make_unique<TSWFDefineShape4>();
        s->ShapeId = 5;
        s->EdgeBounds = TSWFRect(1, 2, 3, 4);
        styles(*s);
        auto focal = std::make_shared<TSWFFocalGradientFill>();
        focal->GradientCount = 2;
        focal->SpreadMode = 1;
        focal->InterpolationMode = 1;
        focal->SetFocalPoint(-0.5);
        s->FillStyles.push_back(focal);
        auto l = std::make_shared<TSWFLineStyle2>();
        l->JoinStyle = 2;
        l->MiterLimitFactor = 1.5f;
        l->NoVScaleFlag = true;
        l->HasFillFlag = true;
        l->SetFillType(kFillLinearGradient);
        s->LineStyles.push_back(l);
        s->LineStyles.push_back(std::make_shared<TSWFLineStyle2>());
        records(*s);
        return s;
      },
  };
}

std::vector<std::pair<std::string, std::string>> Fields(const TSWFObject& tag) {
  TTagDescriber d;
  tag.Describe(d);
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& [name, value] : d.Fields()) out.emplace_back(name, DescribeValueText(value));
  return out;
}

TEST(ShapeTags, EveryWrittenShapeReadsBackEqual) {
  for (auto& make : RoundTripShapes()) {
    auto shape = make();
    Bytes record = shapes_test::TagBytes(*shape);
    auto reader = shapes_test::ReadMovie(shapes_test::MovieWith(record));
    ASSERT_EQ(reader->TagCount(), 2);
    auto* read = dynamic_cast<TSWFDefineShape*>(reader->TagInfo(0).TagObject());
    auto* raw = dynamic_cast<TSWFByteCodeTag*>(reader->TagInfo(0).TagObject());
    ASSERT_NE(read, nullptr) << "code " << shape->TagID << " did not read as a shape: " << (raw ? raw->Description : "");
    EXPECT_EQ(read->TagID, shape->TagID);
    EXPECT_EQ(Fields(*read), Fields(*shape));
    ASSERT_EQ(read->ShapeRecords.size(), shape->ShapeRecords.size());
    // Written again, the read tag gives the same bytes.
    EXPECT_EQ(Hex(shapes_test::TagBytes(*read)), Hex(record));

    // Assign copies everything the tag writes.
    auto copy = std::unique_ptr<TSWFDefineShape>(static_cast<TSWFDefineShape*>(CreateTagObject(shape->TagID).release()));
    copy->Assign(*read);
    EXPECT_EQ(Hex(shapes_test::TagBytes(*copy)), Hex(record));
  }
}

TEST(ShapeTags, DumpShowsBoundsStylesAndRecords) {
  TSWFDefineShape2 shape;
  shape.ShapeId = 7;
  shape.ShapeBounds = TSWFRect(0, 0, 100, 200);
  shape.FillStyles.push_back(Solid(0xFF0000FF));
  auto first = Style();
  first->SetMoveTo(10, 20);
  first->SetFillStyle1(1);
  shape.ShapeRecords = {first, Line(100, 0), Curve(1, 2, 3, 4)};
  auto reader = shapes_test::ReadMovie(shapes_test::MovieWith(shapes_test::TagBytes(shape)));
  std::ostringstream text;
  DumpSWFText(*reader, text);
  EXPECT_NE(text.str().find("DefineShape2 (22)"), std::string::npos) << text.str();
  for (const char* want : {"shapeId=7", "bounds=0,0,100,200", "fill=solid #FF0000", "record=style move 10 20 fill1 1",
                           "record=line 100 0", "record=curve 1 2 3 4", "record=end"}) {
    EXPECT_NE(text.str().find(want), std::string::npos) << want << "\n" << text.str();
  }
}

TEST(ShapeTags, UnknownFillTypeKeepsTheRecordRaw) {
  TSWFDefineShape shape;
  shape.FillStyles.push_back(Solid(0xFF000000));
  Bytes record = shapes_test::TagBytes(shape);
  record[2 + 3 + 1] = 0x20;  // the fill type byte after id, RECT and count
  auto reader = shapes_test::ReadMovie(shapes_test::MovieWith(record));
  ASSERT_EQ(reader->TagCount(), 2);
  auto* raw = dynamic_cast<TSWFByteCodeTag*>(reader->TagInfo(0).TagObject());
  ASSERT_NE(raw, nullptr);
  EXPECT_EQ(raw->StoredTagID, 2);
  EXPECT_EQ(raw->Description, "Unknown fill style type 0x20");
  EXPECT_EQ(reader->TagInfo(1).TagObject()->TagID, 0) << "the next record is found";
}

TEST(ShapeTags, RenumberingReachesBitmapFills) {
  TSWFDefineShape shape;
  shape.ShapeId = 4;
  auto image = std::make_shared<TSWFImageFill>();
  image->BitmapId = 9;
  shape.FillStyles.push_back(image);
  auto fresh = Style();
  auto image2 = std::make_shared<TSWFImageFill>(kFillRepeatingBitmap);
  image2->BitmapId = 9;
  fresh->NewFillStyles().push_back(image2);
  shape.ShapeRecords.push_back(fresh);
  std::vector<uint16_t> seen;
  shape.VisitReferencedIds([&](uint16_t& id) {
    seen.push_back(id);
    id = 12;
  });
  EXPECT_EQ(seen, (std::vector<uint16_t>{9, 9}));
  EXPECT_EQ(image->BitmapId, 12);
  EXPECT_EQ(image2->BitmapId, 12);
  shape.VisitDefinedIds([](uint16_t& id) { id = 1; });
  EXPECT_EQ(shape.ShapeId, 1);
}

// --- morph shapes

std::unique_ptr<TSWFDefineMorphShape> SampleMorph(bool second) {
  std::unique_ptr<TSWFDefineMorphShape> m;
  if (second) {
    auto m2 = std::make_unique<TSWFDefineMorphShape2>();
    m2->StartEdgeBounds = TSWFRect(0, 0, 10, 10);
    m2->EndEdgeBounds = TSWFRect(0, 0, 20, 20);
    m = std::move(m2);
  } else {
    m = std::make_unique<TSWFDefineMorphShape>();
  }
  m->CharacterId = 6;
  m->StartBounds = TSWFRect(-10, -10, 110, 110);
  m->EndBounds = TSWFRect(-10, -10, 210, 210);
  auto color = std::make_shared<TSWFMorphColorFill>();
  color->StartColor.SetRGBA(0xFF0000FF);
  color->EndColor.SetRGBA(0x80FF0000);
  m->MorphFillStyles.push_back(color);
  auto gradient = std::make_shared<TSWFMorphGradientFill>(second ? kFillFocalGradient : kFillRadialGradient);
  gradient->GradientCount = 2;
  gradient->Entries[1].EndRatio = 255;
  gradient->StartFocalPoint = 10;
  m->MorphFillStyles.push_back(gradient);
  auto image = std::make_shared<TSWFMorphImageFill>();
  image->BitmapId = 3;
  m->MorphFillStyles.push_back(image);
  std::shared_ptr<TSWFMorphLineStyle> line;
  if (second) {
    auto l2 = std::make_shared<TSWFMorphLineStyle2>();
    l2->NoHScaleFlag = true;
    line = l2;
  } else {
    line = std::make_shared<TSWFMorphLineStyle>();
  }
  line->StartWidth = 20;
  line->EndWidth = 60;
  m->MorphLineStyles.push_back(line);
  auto first = Style();
  first->SetMoveTo(0, 0);
  first->SetFillStyle0(1);
  first->SetLineStyle(1);
  m->StartEdges = {first, Line(100, 0), Line(0, 100), Curve(-50, 0, -50, -100), End()};
  auto endFirst = Style();
  endFirst->SetMoveTo(0, 0);
  m->EndEdges = {endFirst, Line(200, 0), Line(0, 200), Curve(-100, 0, -100, -200), End()};
  return m;
}

size_t RectSize(const TSWFRect& r) {
  TMemoryStream out;
  TBitsEngine be(out);
  be.WriteRect(r);
  return out.Bytes().size();
}

// Where the 32-bit offset lies in the body: after the id, the bounds and
// the second version's edge bounds and flags.
size_t MorphOffsetAt(const TSWFDefineMorphShape& m) {
  size_t at = 2 + RectSize(m.StartBounds) + RectSize(m.EndBounds);
  if (auto* m2 = dynamic_cast<const TSWFDefineMorphShape2*>(&m)) {
    at += RectSize(m2->StartEdgeBounds) + RectSize(m2->EndEdgeBounds) + 1;
  }
  return at;
}

TEST(MorphShapeTags, ReadBackEqualAndOffsetPointsAtTheEndEdges) {
  for (bool second : {false, true}) {
    auto morph = SampleMorph(second);
    Bytes body = shapes_test::BodyBytes(*morph);
    Bytes record = shapes_test::TagBytes(*morph);
    auto reader = shapes_test::ReadMovie(shapes_test::MovieWith(record));
    auto* read = dynamic_cast<TSWFDefineMorphShape*>(reader->TagInfo(0).TagObject());
    ASSERT_NE(read, nullptr) << second;
    EXPECT_EQ(read->TagID, second ? 84 : 46);
    EXPECT_EQ(Fields(*read), Fields(*morph));
    EXPECT_EQ(Hex(shapes_test::TagBytes(*read)), Hex(record));
    EXPECT_EQ(read->EndEdges.size(), 5u);
    EXPECT_EQ(read->MinVersion(), second ? 8 : 3);

    // The 32-bit offset after the bounds (and the second version's extra
    // part) counts the bytes up to the end edges.
    size_t offsetAt = MorphOffsetAt(*morph);
    uint32_t offset = body[offsetAt] | body[offsetAt + 1] << 8 | body[offsetAt + 2] << 16 | body[offsetAt + 3] << 24;
    size_t endEdges = offsetAt + 4 + offset;
    ASSERT_LT(endEdges, body.size());
    // Version 1 starts its end edges with a zero byte, version 2 with the bit counts (2 fill bits, 1 line bit).
    EXPECT_EQ(body[endEdges], second ? 0x21 : 0x00);
  }
}

TEST(MorphShapeTags, EndEdgesOutsideTheRecordAreAnError) {
  auto morph = SampleMorph(false);
  Bytes record = shapes_test::TagBytes(*morph);
  size_t header = record.size() - static_cast<size_t>(morph->BodySize);
  record[header + MorphOffsetAt(*morph) + 3] = 0x7F;
  auto reader = shapes_test::ReadMovie(shapes_test::MovieWith(record));
  auto* raw = dynamic_cast<TSWFByteCodeTag*>(reader->TagInfo(0).TagObject());
  ASSERT_NE(raw, nullptr);
  EXPECT_EQ(raw->StoredTagID, 46);
}

}  // namespace
