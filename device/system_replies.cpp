// Decoding of system (main command 3), scene (2) and karaoke (7) replies, including the
// firmware-upgrade acknowledgements that move the upgrade state.
#include <cstdlib>
#include <cstring>

#include "app/shell/log.h"
#include "device/hid_cmd_channel.h"
#include "device/reply_records.h"
#include "platform/appmsg.h"

using namespace zdev;

namespace {

// Memory comes zero-filled from calloc and no constructor runs, so T must be a plain record,
// released with free and not delete. The result is null when memory runs out, and each parser here
// checks that before writing.
template <typename T>
T* NewRecord() {
  return static_cast<T*>(std::calloc(1, sizeof(T)));
}

// Upper limits for the characters copied into a record. The length bytes in a reply can say up to
// 255, and longer text is cut here.
constexpr int kPwdChars = 12;
constexpr int kRemarkChars = 20;
constexpr int kSceneNameBytes = 16;

}  // namespace

void HidCmdChannel::ParseMcuReply(const std::uint8_t* p, int len) {
  if (len < 2) return;
  const std::uint8_t sub = p[0];
  const std::uint8_t op = p[1];
  const HWND mainWnd = mMainWnd.load(std::memory_order_acquire);

  switch (sub) {
    // MCU program (0x01..0x04) and boot loader (0xA0..0xA3) upgrade acknowledgements.
    case 0x01: case 0xA0:
    case 0x02: case 0xA1:
    case 0x03: case 0xA2:
    case 0x04: case 0xA3: {
      if (op != OP_ACK || len < 3) return;
      const std::uint8_t status = p[2];
      const int step = sub >= 0xA0 ? sub - 0xA0 + 1 : sub;
      const std::uint32_t state = sys_upg_status.load();
      // An acknowledgement moves the state only from the state that awaits it: a late or
      // stale one (a transfer that has already ended) changes nothing.
      switch (step) {
        case 1:
          if (status == ACK_READY && state == UPG_ENTER) sys_upg_status.store(UPG_START);
          break;
        case 2:
          if (state != UPG_START) break;
          if (status == ACK_READY) {
            LogTimeStamp();
            WriteLog(u"MCU_UPG_START: ACK_READY\n\n");
            sys_upg_status.store(UPG_SEND_BIN_DATA);
          } else {
            WriteLog(u"MCU_UPG_START: ACK_NOT_READY\n\n");
            sys_upg_status.store(UPG_FAIL);
          }
          break;
        case 3:
          if (state != UPG_WAITING_BIN_DATA_ACK) break;
          if (status == ACK_READY) {
            LogTimeStamp();
            WriteLog(u"MCU UPG_WAITING_BIN_DATA_ACK: ACK_READY\n\n");
            sys_upg_status.store(UPG_SEND_BIN_DATA);
          } else if (status == NOT_READY) {
            LogTimeStamp();
            WriteLog(u"MCU !!!!! NOT_READY !!!!!!\n\n");
            UpgSubStep.store(UPG_SUB_SENT);
          }
          break;
        default:
          if (status == ACK_READY && state == UPG_FINISH) {
            LogTimeStamp();
            WriteLog(u"MCU UPG_FINISH: ACK_READY\n\n");
          }
          break;
      }
      return;
    }
    case MCU_HANDSHAKE: {
      WriteLog(u"\nMCU_HANDSHAKE\n");
      if (op != OP_GET_REPLY || len < 3) return;
      if (p[2] == HANDSHAKE_BOOT_MODE) {
        ++mHandshakeReplies;
        mAppRunning.store(0);
        PostValue(mainWnd, WM_DEVICE_BOOT_MODE, 0, 0);
        return;
      }
      if (len < 6) return;
      ++mHandshakeReplies;
      mAppRunning.store(1);
      mModel.store(p[3]);
      auto* r = NewRecord<ReplyRecordOf<MCMD_MCU, MCU_HANDSHAKE>>();
      if (!r) return;
      r->model = p[3];
      r->master_version = p[4];
      r->slave_version = p[5];
      WriteLog(u"model = %d, master verion = %d, slave verion = %d\n", r->model, r->master_version, r->slave_version);
      PostRecordOrFree(mainWnd, WM_MCU_VALUE, MCU_VALUE_HANDSHAKE, r);
      return;
    }
    case MCU_FLASH_VERSION: {
      WriteLog(u"MCU_GET_DSPFLASH_VER\n");
      if (op != OP_GET_REPLY || len < 6) return;
      auto* r = NewRecord<ReplyRecordOf<MCMD_MCU, MCU_FLASH_VERSION>>();
      if (!r) return;
      for (int i = 0; i < 4; ++i) r->digit[i] = p[2 + i];
      WriteLog(u"flashver = %02d%02d%02d%02d\n", r->digit[0], r->digit[1], r->digit[2], r->digit[3]);
      PostRecordOrFree(mainWnd, WM_MCU_VALUE, MCU_VALUE_FLASH_VERSION, r);
      return;
    }
    case MCU_BOOTLOADER_VERSION:
      if (op != OP_GET_REPLY || len < 3) return;
      mBootloaderVersion.store(p[2]);
      return;
    case MCU_PASSWORD: {
      if (op != OP_GET_REPLY || len < 3) return;
      const int pwdLen = p[2];
      // Length byte, characters, remark length byte, remark characters.
      if (4 + pwdLen > len) return;
      const int remarkLen = p[3 + pwdLen];
      if (4 + pwdLen + remarkLen > len) return;
      auto* r = NewRecord<ReplyRecordOf<MCMD_MCU, MCU_PASSWORD>>();
      if (!r) return;
      r->len = pwdLen < kPwdChars ? pwdLen : kPwdChars;
      std::memcpy(r->pwd, p + 3, static_cast<size_t>(r->len));
      r->remark_len = remarkLen < kRemarkChars ? remarkLen : kRemarkChars;
      std::memcpy(r->remark, p + 4 + pwdLen, static_cast<size_t>(r->remark_len));
      WriteLog(u"password->len(%d),  pwd-->> ", pwdLen);
      WriteLog(u"\n");
      WriteLog(u"password->remark_len(%d),  -->> ", remarkLen);
      for (int i = 0; i < r->remark_len; ++i) WriteLog(u"%c", static_cast<unsigned char>(r->remark[i]));
      WriteLog(u"\n");
      PostRecordOrFree(mainWnd, WM_MCU_VALUE, MCU_VALUE_PASSWORD, r);
      return;
    }
    case MCU_INIT:
      WriteLog(u"MCU INIT\n");
      return;
    case MCU_POWER_OFF_TIME:
      if (op != OP_GET_REPLY || len < 4) return;
      PostValue(mainWnd, WM_MCU_VALUE, MCU_VALUE_POWER_OFF_TIME, p[2] * 256 + p[3]);
      return;
    default:
      return;  // MCU_PC_CONNECT, 0x8F, MCU_FACTORY_DEFAULT and unknown sub-commands
  }
}

void HidCmdChannel::ParseSceneReply(const std::uint8_t* p, int len) {
  if (len < 2) return;
  const std::uint8_t sub = p[0];
  const std::uint8_t op = p[1];

  switch (sub) {
    case 0x03:
    case 0x04:
    case 0x05: {
      // DSP flash upgrade acknowledgements.
      if (op != OP_ACK || len < 3) return;
      const std::uint8_t status = p[2];
      const std::uint32_t state = sys_upg_status.load();
      if (sub == 0x03) {
        if (status == ACK_READY && state == UPG_START) {
          LogTimeStamp();
          WriteLog(u"FLASH UPG_START: ACK_READY\n\n");
          sys_upg_status.store(UPG_SEND_BIN_DATA);
        } else if (status == NOT_READY && state == UPG_START) {
          WriteLog(u"FLASH UPG_START: ACK_NOT_READY\n\n");
          sys_upg_status.store(UPG_FAIL);
        }
      } else if (sub == 0x04) {
        if (state != UPG_WAITING_BIN_DATA_ACK) return;
        if (status == ACK_READY) {
          LogTimeStamp();
          WriteLog(u"UPG_WAITING_BIN_DATA_ACK: ACK_READY\n\n");
          sys_upg_status.store(UPG_SEND_BIN_DATA);
        } else if (status == NOT_READY) {
          LogTimeStamp();
          WriteLog(u"!!!!! NOT_READY !!!!!!\n\n");
          UpgSubStep.store(UPG_SUB_SENT);
        }
      } else if (status == ACK_READY && state == UPG_FINISH) {
        LogTimeStamp();
        WriteLog(u"UPG_FINISH: ACK_READY\n");
      }
      return;
    }
    case SCENE_SAVE:
      if (op != OP_ACK || len < 4 || p[2] != ACK_READY) return;
      PostValue(mSceneWnd.load(std::memory_order_acquire), WM_SCENE_VALUE, p[3], 0);
      return;
    case SCENE_DELETE:
      if (op != OP_ACK || len < 4 || p[2] != ACK_READY) return;
      PostValue(mSceneWnd.load(std::memory_order_acquire), WM_SCENE_DELETED, p[3], 0);
      return;
    case SCENE_NAME: {
      if (op != OP_GET_REPLY || len < 3 + kSceneNameBytes) return;
      auto* r = NewRecord<ReplyRecordOf<MCMD_SCENE, SCENE_NAME>>();
      if (!r) return;
      r->index = p[2] - 1;
      std::memcpy(r->name, p + 3, kSceneNameBytes);
      WriteLog(u"scene_name->index(%d), name -->> ", r->index);
      for (int i = 0; i < kSceneNameBytes; ++i) WriteLog(u"0x%02x, ", r->name[i]);
      WriteLog(u"\n m_payload: ");
      for (int i = 0; i < kSceneNameBytes; ++i) WriteLog(u"0x%02x, ", p[3 + i]);
      WriteLog(u"\n");
      // An unwritten slot reads back as bytes that all have their lowest bit set (0xFF).
      bool allOdd = true;
      for (int i = 0; i < kSceneNameBytes; ++i) allOdd = allOdd && (r->name[i] & 1);
      if (allOdd) std::memset(r->name, 0, kSceneNameBytes);
      PostRecordOrFree(mMainWnd.load(std::memory_order_acquire), WM_SCENE_VALUE, SCENE_VALUE_NAME, r);
      return;
    }
    case SCENE_CURRENT:
      if (op != OP_GET_REPLY || len < 3) return;
      WriteLog(u"current scene id = %d, ", p[2]);
      PostValue(mMainWnd.load(std::memory_order_acquire), WM_SCENE_VALUE, SCENE_VALUE_CURRENT, p[2]);
      return;
    default:
      return;
  }
}

// Sub-commands 1 to 10 share one message to the main window, with the sub-command as wParam and
// the decoded value as lParam.
void HidCmdChannel::ParseKtvReply(const std::uint8_t* p, int len) {
  if (len < 3) return;
  const std::uint8_t sub = p[0];
  const std::uint8_t op = p[1];
  if (op != OP_GET_REPLY || sub < 1 || sub > 10) return;
  // Only sub-command 5 has a two-byte value. For the others the three bytes checked above are
  // enough.
  if (sub == 5 && len < 4) return;
  // The log shows positions beyond the value; those past the frame's end print as 0.
  auto at = [p, len](int pos) { return pos < len ? static_cast<int>(p[pos]) : 0; };
  // Used unchanged, as 0 to 255, unless a case below decodes it differently.
  LPARAM value = p[2];
  switch (sub) {
    case 1: WriteLog(u"KTV MIC VOL OP=0x%x, scene=%d, src = %d, mic vol=%d\n", op, at(2), at(3), at(4)); break;
    case 2: WriteLog(u"KTV MUSIC_VOL OP=0x%x, scene=%d, src = %d, music vol=%d\n", op, at(2), at(3), at(4)); break;
    case 3: WriteLog(u"KTV HOWLING OP=0x%x, scene=%d, src = %d, howling=%d\n", op, at(2), at(3), at(4)); break;
    case 4: WriteLog(u"KTV ECHO LEVEL OP=0x%x, scene=%d, src = %d, level=%d\n", op, at(2), at(3), at(4)); break;
    case 5:
      // The delay is sent high byte first: 0x01, 0x90 gives 256 + 144 = 400.
      value = p[2] * 256 + p[3];
      WriteLog(u"KTV ECHO_DELAY OP=0x%x, scene=%d, src = %d, delay=%d\n", op, at(2), at(3), at(5));
      break;
    case 6:
      WriteLog(u"KTV REVERB_LEVEL OP=0x%x, scene=%d, src = %d, REVERB_LEVEL=%d\n", op, at(2), at(3), at(4));
      break;
    case 7: WriteLog(u"KTV REVERB_TIME OP=0x%x, scene=%d, src = %d, time=%d\n", op, at(2), at(3), at(4)); break;
    case 8: WriteLog(u"KTV VOICE_CHANGER OP=0x%x, scene=%d, src = %d, voice=%d\n", op, at(2), at(3), at(4)); break;
    case 9:
      // The gain is a signed byte: 0xFA must become -6, and without the cast it would be posted as
      // 250.
      value = static_cast<std::int8_t>(p[2]);
      WriteLog(u"KTV_BASS_GAIN  low freq gain=%d\n", static_cast<int>(value));
      break;
    // Only sub-command 10 gets here, because the range check above rejects everything outside 1 to
    // 10.
    default:
      value = static_cast<std::int8_t>(p[2]);
      WriteLog(u"KTV_TREBLE_GAIN treble gain=%d\n", static_cast<int>(value));
      break;
  }
  PostValue(mMainWnd.load(std::memory_order_acquire), WM_KTV_VALUE, sub, value);
}
