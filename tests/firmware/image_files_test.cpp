// The image readers: kinds by file name, the single-image and merged layouts with their
// size, type, model and checksum checks, and what a refusal leaves behind.
#include <gtest/gtest.h>

#include <functional>

#include "firmware/image_files.h"
#include "tests/firmware/fw_test_support.h"

namespace {

using fw::ImageKind;
using fwimage::Bytes;

// Expects model 19; the second field, false here, would make the readers accept another model.
const fw::ImageCheck kModel19{19, false};

// The paths are judged as plain text and need not exist. Both "/" and "\" separate folders from
// the name.
TEST(ImageKindByName, KeysInAnyCaseAndTheirOrder) {
  const struct {
    const char16_t* path;
    ImageKind kind;
  } cases[] = {
      {u"/x/ZIVRA_QN2751_MCU_UPG.bin", ImageKind::kMcu},
      {u"/x/zivra_qn2751_mcu_upg.bin", ImageKind::kMcu},
      {u"C:\\fw\\ZIVRA_QN2751_FLASH_UPG.bin", ImageKind::kFlash},
      {u"ZIVRA_BL_UPG.BIN", ImageKind::kBootloader},
      // "BL_UPG.BIN" is looked for before "MCU_UPG.BIN".
      {u"MCU_BL_UPG.bin", ImageKind::kBootloader},
      {u"/a/b/zivra_upg_fw.BIN", ImageKind::kMerged},
      {u"/a/MCU_UPG.bin/readme.txt", ImageKind::kUnknown},  // only the name after the last separator
      {u"firmware.bin", ImageKind::kUnknown},
      {u"", ImageKind::kUnknown},
  };
  for (const auto& c : cases) EXPECT_EQ(fw::KindFromFileName(c.path), c.kind) << wstr::WideToUtf8(c.path);
}

TEST(SingleImage, AcceptsAndCopiesHeadAndBody) {
  // 100 is the size of the whole file. Two bytes and the 4-byte HEAD come before the body and
  // eight bytes follow it, which leaves 100 - 14 = 86.
  const Bytes file = fwimage::TestImage(100, 1, 19, 5);
  fw::ImageBody body;
  ASSERT_EQ(fw::ParseSingleImage(file.data(), file.size(), 1, kModel19, body), fw::UPG_OK);
  ASSERT_EQ(body.size, 86u);
  EXPECT_EQ(Bytes(body.data, body.data + body.size), fwtest::BodyOf(file));
  EXPECT_EQ(Bytes(body.head, body.head + 4), fwtest::HeadOf(file));
  body.Release();
  EXPECT_EQ(body.data, nullptr);
}

TEST(SingleImage, RefusalsLeaveNoBody) {
  const Bytes good = fwimage::TestImage(64, 1, 19, 1);
  // Flips the lowest bit of one byte in a copy of the good image. In 64 bytes the body is 6 to 55,
  // so 20 lies in the body, while 58 and 63 lie in the eight bytes behind it; a change in any of
  // the three must be refused.
  auto corrupt = [&](std::size_t at) {
    Bytes b = good;
    b[at] ^= 0x01;
    return b;
  };
  const struct {
    const char* what;
    Bytes bytes;
    // 1 demands an image of type 1, while 0 accepts type 1 and type 2 alike.
    int requiredType;
    fw::ImageCheck check;
    int result;
  } cases[] = {
      {"sound image", good, 1, kModel19, fw::UPG_OK},
      {"MCU image with type 2", fwimage::TestImage(64, 2, 19, 1), 1, kModel19, fw::UPG_FILE_INVALIE},
      {"DSP flash file with type 1", fwimage::TestImage(64, 1, 19, 1), 0, kModel19, fw::UPG_OK},
      {"DSP flash file with type 2", fwimage::TestImage(64, 2, 19, 1), 0, kModel19, fw::UPG_OK},
      {"other model", fwimage::TestImage(64, 1, 18, 1), 1, kModel19, fw::UPG_FILE_INVALIE},
      {"other model, forced", fwimage::TestImage(64, 1, 18, 1), 1, fw::ImageCheck{19, true}, fw::UPG_OK},
      {"body byte changed", corrupt(20), 1, kModel19, fw::UPG_FILE_INVALIE},
      {"last byte changed", corrupt(64 - 6), 1, kModel19, fw::UPG_FILE_INVALIE},
      {"checksum byte changed", corrupt(63), 1, kModel19, fw::UPG_FILE_INVALIE},
      {"14 bytes: no body", Bytes(good.begin(), good.begin() + 14), 1, kModel19, fw::UPG_FILE_INVALIE},
      {"smallest image, 15 bytes", fwimage::TestImage(15, 1, 19, 1), 1, kModel19, fw::UPG_OK},
      {"empty", Bytes{}, 1, kModel19, fw::UPG_FILE_INVALIE},
  };
  for (const auto& c : cases) {
    fw::ImageBody body;
    EXPECT_EQ(fw::ParseSingleImage(c.bytes.data(), c.bytes.size(), c.requiredType, c.check, body), c.result)
        << c.what;
    // The body is present exactly when the parse succeeded, so a caller may go by the pointer as
    // well as by the result.
    EXPECT_EQ(body.data == nullptr, c.result != fw::UPG_OK) << c.what;
    // Called after refusals too, so Release has to accept a body that was never filled.
    body.Release();
  }
}

class ImageFiles : public ::testing::Test {
 protected:
  fwtest::TempFolder tmp_;
  // Shared by the reader calls of one test, so a refusal must also clear what an earlier success
  // stored.
  fw::UpgImages images_;
};

TEST_F(ImageFiles, SizeLimitsOfTheFileReaders) {
  // 1048576 bytes is the largest file accepted, and its body is 1048562 bytes. One byte more is
  // refused by both readers.
  const auto exact = tmp_.Write("a_MCU_UPG.bin", fwimage::TestImage(1048576, 1, 19, 3));
  ASSERT_EQ(fw::McuImageParse(exact, fw::UPG_TARGET_MCU, kModel19, images_), fw::UPG_OK);
  EXPECT_EQ(images_.mcu.size, 1048576u - 14);
  EXPECT_EQ(images_.target, fw::UPG_TARGET_MCU);

  Bytes over = fwimage::TestImage(1048576, 1, 19, 3);
  over.push_back(0);
  const auto big = tmp_.Write("b_MCU_UPG.bin", over);
  EXPECT_EQ(fw::McuImageParse(big, fw::UPG_TARGET_MCU, kModel19, images_), fw::UPG_FILE_INVALIE);
  // The body accepted from the first file must be gone, or a caller could send an old image after
  // a refusal.
  EXPECT_EQ(images_.mcu.data, nullptr);
  EXPECT_EQ(fw::FlashImageParse(big, kModel19, images_), fw::UPG_FILE_INVALIE);

  // 14 bytes are just the parts around a body, with nothing between them.
  const auto shortFile = tmp_.Write("c_FLASH_UPG.bin", Bytes(14, 0));
  EXPECT_EQ(fw::FlashImageParse(shortFile, kModel19, images_), fw::UPG_FILE_INVALIE);
  EXPECT_EQ(images_.dsp.data, nullptr);

  // A file that cannot be opened has a result of its own, apart from one with bad content.
  EXPECT_EQ(fw::McuImageParse(wstr::Utf8ToWide(tmp_.Path("missing_MCU_UPG.bin")), fw::UPG_TARGET_MCU, kModel19,
                              images_),
            fw::UPG_FILE_OPEN_FAIL);
  // A folder is not an image file.
  EXPECT_EQ(fw::FlashImageParse(wstr::Utf8ToWide(tmp_.dir()), kModel19, images_), fw::UPG_FILE_OPEN_FAIL);
  // The merged reader answers 2 for everything it refuses, an unopenable file included.
  EXPECT_EQ(fw::ParsingMergedFWFile(wstr::Utf8ToWide(tmp_.Path("missing_UPG_FW.bin")), kModel19, images_),
            fw::UPG_FILE_INVALIE);
}

TEST_F(ImageFiles, MergedFileKeepsBothBodiesAndTargetsTheFlash) {
  const Bytes mcu = fwimage::TestImage(200, 1, 19, 1);
  const Bytes dsp = fwimage::TestImage(150, 2, 19, 2);
  const auto path = tmp_.Write("zivra_UPG_FW.bin", fwimage::MergedFile({mcu, dsp}));
  // Type 1 comes first and type 2 second, as the reader demands. One call fills both bodies and
  // sets the flash as target.
  ASSERT_EQ(fw::ParsingMergedFWFile(path, kModel19, images_), fw::UPG_OK);
  EXPECT_EQ(images_.target, fw::UPG_TARGET_FLASH);
  EXPECT_EQ(Bytes(images_.mcu.data, images_.mcu.data + images_.mcu.size), fwtest::BodyOf(mcu));
  EXPECT_EQ(Bytes(images_.dsp.data, images_.dsp.data + images_.dsp.size), fwtest::BodyOf(dsp));
  EXPECT_EQ(Bytes(images_.dsp.head, images_.dsp.head + 4), fwtest::HeadOf(dsp));
}

TEST_F(ImageFiles, MergedFileMayHoldAnImageLargerThanAFileOfItsOwn) {
  const Bytes mcu = fwimage::TestImage(200, 1, 19, 1);
  // The limit holds for a file with a single image. Inside a merged file the same image passes,
  // and its whole body must arrive, not just the part up to the limit.
  const Bytes dsp = fwimage::TestImage(fw::kMaxImageFile + 100, 2, 19, 2);
  const auto path = tmp_.Write("big_UPG_FW.bin", fwimage::MergedFile({mcu, dsp}));
  ASSERT_EQ(fw::ParsingMergedFWFile(path, kModel19, images_), fw::UPG_OK);
  EXPECT_EQ(images_.dsp.size, fw::kMaxImageFile + 100 - 14);
  EXPECT_EQ(Bytes(images_.dsp.data, images_.dsp.data + images_.dsp.size), fwtest::BodyOf(dsp));
}

TEST_F(ImageFiles, ReadersLogEachFieldInFileOrder) {
  const Bytes mcu = fwimage::TestImage(200, 1, 19, 1);
  const Bytes dsp = fwimage::TestImage(150, 2, 19, 2);
  Bytes damagedDsp = dsp;
  // Byte 20 lies in the body, so the sizes and the HEAD still read well and the damage comes out
  // at the checksum.
  damagedDsp[20] ^= 1;
  const std::string head = "HEAD[0]=0x5a, HEAD[1]=0x53, HEAD[2]=0x49, HEAD[3]=0x4d";
  // The sizes follow from the two images: 0xc8 is 200 and 0x96 is 150, and without the 14 bytes
  // around the body they become 0xba = 186 and 0x88 = 136. The checksum lines end in "*" because
  // their values are not fixed here.
  const std::string mcuLines[] = {"head is 0x73, 0x73", "totalFW=2", "FWSize[0]=0xc8", "FWSize[1]=0x96",
                                  "MCU imgfilesize=0xba", head, "read MCUFW size = 0xba",
                                  "MCU cal encrypt_checksum=0x*", "MCU encrypt_checksum=0x*"};
  const std::string dspLines[] = {"dspsize=0x88", head, "read DSPFW size = 0x88",
                                  "last[0]=0x0, last[1]=0x0, last[2]=0x0, last[3]=0x0",
                                  "cal DSP encrypt_checksum=0x*", "dsp encrypt_checksum=0x*"};
  std::vector<std::string> sound(std::begin(mcuLines), std::end(mcuLines));
  sound.insert(sound.end(), std::begin(dspLines), std::end(dspLines));
  // A refused file logs the same lines as a sound one, followed by the error, so the fields are on
  // record before the verdict.
  std::vector<std::string> refused = sound;
  refused.push_back("DSP checksum error!");
  const std::string mcuPath = tmp_.Path("x_MCU_UPG.bin"), flashPath = tmp_.Path("x_FLASH_UPG.bin");
  const struct {
    const char* what;
    // Each reader writes its file only when called, and so does its logging inside the capture of
    // its own case.
    std::function<int()> read;
    std::vector<std::string> lines;
  } cases[] = {
      {"merged file", [&] { return fw::ParsingMergedFWFile(tmp_.Write("a_UPG_FW.bin", fwimage::MergedFile({mcu, dsp})),
                                                           kModel19, images_); },
       sound},
      {"merged file with a damaged DSP image",
       [&] { return fw::ParsingMergedFWFile(tmp_.Write("b_UPG_FW.bin", fwimage::MergedFile({mcu, damagedDsp})),
                                            kModel19, images_); },
       refused},
      {"MCU image file",
       [&] { return fw::McuImageParse(tmp_.Write("x_MCU_UPG.bin", mcu), fw::UPG_TARGET_MCU, kModel19, images_); },
       {"Open file " + mcuPath + " success!", "cal MCU encrypt_checksum=0x*", "encrypt_checksum=0x*"}},
      {"damaged DSP flash image file",
       [&] { return fw::FlashImageParse(tmp_.Write("x_FLASH_UPG.bin", damagedDsp), kModel19, images_); },
       {"Open file " + flashPath + " success!", flashPath + " file size is 150", "cal FLASH checksum=0x*",
        "encrypt_checksum=0x*", "UPG_FILE_INVALIE!"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new capture for each case keeps the lines of one reader from satisfying the next. Finish
    // closes the log before reading it, so it has to come before the comparison.
    fwtest::LogCapture log;
    c.read();
    const std::string text = log.Finish();
    std::string missing;
    EXPECT_TRUE(fwtest::LinesInOrder(text, c.lines, &missing)) << "missing \"" << missing << "\" in\n" << text;
  }
}

TEST_F(ImageFiles, MergedFileRefusals) {
  const Bytes mcu = fwimage::TestImage(200, 1, 19, 1);
  const Bytes dsp = fwimage::TestImage(150, 2, 19, 2);
  Bytes damagedMcu = mcu;
  damagedMcu[30] ^= 0xFF;
  Bytes sizeTooLarge = fwimage::MergedFile({mcu, dsp});
  // Two head bytes and the image count come first, then a size of four bytes for each image, high
  // byte first. Index 10 is the low byte of the second size: 150 becomes 151, one more than the
  // file holds.
  sizeTooLarge[3 + 4 + 3] += 1;  // the DSP image's size reaches past the end
  Bytes sizeTooSmall = fwimage::MergedFile({mcu, dsp});
  // Turns the first size from 200 into 14, one less than the smallest image.
  sizeTooSmall[3 + 3] = 14;
  sizeTooSmall[3 + 2] = 0;
  // One head byte of 0x73 is enough, whichever it is. A third image may have a wrong type and
  // model because it is not read, but six images are too many. The last case announces five sizes,
  // 20 bytes, and holds two.
  const struct {
    const char* what;
    Bytes bytes;
    int result;
  } cases[] = {
      {"sound, both heads 's'", fwimage::MergedFile({mcu, dsp}), fw::UPG_OK},
      {"only the second head is 's'", fwimage::MergedFile({mcu, dsp}, 0x00, 0x73), fw::UPG_OK},
      {"only the first head is 's'", fwimage::MergedFile({mcu, dsp}, 0x73, 0x00), fw::UPG_OK},
      {"neither head", fwimage::MergedFile({mcu, dsp}, 0x72, 0x74), fw::UPG_FILE_INVALIE},
      {"three images, third unread", fwimage::MergedFile({mcu, dsp, fwimage::TestImage(40, 9, 9, 9)}), fw::UPG_OK},
      {"one image", fwimage::MergedFile({mcu}), fw::UPG_FILE_INVALIE},
      {"six images",
       fwimage::MergedFile({mcu, dsp, fwimage::TestImage(15, 1, 19, 1), fwimage::TestImage(15, 1, 19, 1),
                            fwimage::TestImage(15, 1, 19, 1), fwimage::TestImage(15, 1, 19, 1)}),
       fw::UPG_FILE_INVALIE},
      {"damaged MCU image, sound DSP image", fwimage::MergedFile({damagedMcu, dsp}), fw::UPG_FILE_INVALIE},
      {"DSP image of type 1", fwimage::MergedFile({mcu, fwimage::TestImage(150, 1, 19, 2)}), fw::UPG_FILE_INVALIE},
      {"MCU image of type 2", fwimage::MergedFile({fwimage::TestImage(200, 2, 19, 1), dsp}), fw::UPG_FILE_INVALIE},
      {"DSP image of another model", fwimage::MergedFile({mcu, fwimage::TestImage(150, 2, 7, 2)}),
       fw::UPG_FILE_INVALIE},
      {"size past the end", sizeTooLarge, fw::UPG_FILE_INVALIE},
      {"image smaller than 15 bytes", sizeTooSmall, fw::UPG_FILE_INVALIE},
      {"size table cut short", Bytes{0x73, 0x73, 5, 0, 0}, fw::UPG_FILE_INVALIE},
  };
  for (const auto& c : cases) {
    // The sound files come first and fill images_, so the refusals after them also show that old
    // bodies are dropped.
    EXPECT_EQ(fw::ParseMergedImage(c.bytes.data(), c.bytes.size(), kModel19, images_), c.result) << c.what;
    if (c.result != fw::UPG_OK) {
      // Both bodies must be gone even if only one image was bad: a sound DSP image is not kept
      // beside a damaged MCU image.
      EXPECT_EQ(images_.mcu.data, nullptr) << c.what;
      EXPECT_EQ(images_.dsp.data, nullptr) << c.what;
    }
  }
}

}  // namespace
