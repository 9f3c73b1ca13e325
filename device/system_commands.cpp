// Builders of the room-correction commands (main command 1, 0x13..0x1E), the scene
// commands (2), the system commands (3) and the karaoke commands (7).
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/shell/log.h"
#include "device/hid_cmd_channel.h"

using namespace zdev;

namespace {

// Size of the heap buffers for the room-correction builders. The longest payload among them is the
// four bytes of IRC_Ctrl, so a builder that writes more than ten bytes needs a larger size here.
constexpr int kIrcBuf = 10;
// Shared by SetSceneName, whose two leading bytes leave room for 28 name bytes, and SetPWD, whose
// single length byte leaves room for 29 characters. Both check against this constant, so changing
// it moves both limits.
constexpr int kNameBuf = 30;
// Must stay at or above kMaxPayload (57), because SetSceneProfile checks its length against
// kMaxPayload and not against this size.
constexpr int kProfileBuf = 60;

// Returns zeroed memory, or null when the allocation fails; the builders then return without
// sending anything. After passing the buffer to SendMalloced a builder neither touches nor frees
// it.
std::uint8_t* NewBuffer(int size) { return static_cast<std::uint8_t*>(std::calloc(static_cast<size_t>(size), 1)); }

}  // namespace

// ---- Room correction ----------------------------------------------------------------------

void HidCmdChannel::IRC_Ctrl(std::uint8_t action, std::uint16_t ircch, std::uint8_t irc_eqmode, bool syncMode) {
  WriteLog(u"IRC_Ctrl: on(%d), ircch=0x%x, irc_eqmode = %d, syncMode(%d)\n", action, ircch, irc_eqmode, syncMode);
  std::uint8_t* p = NewBuffer(kIrcBuf);
  if (!p) return;
  p[0] = action;
  p[1] = static_cast<std::uint8_t>(ircch >> 8);
  p[2] = static_cast<std::uint8_t>(ircch & 0xFF);
  p[3] = irc_eqmode;
  SendMalloced(MCMD_DSP, DSP_IRC_CTRL, OP_SET, p, 4, syncMode);
}

void HidCmdChannel::IRC_Get() {
  std::uint8_t* p = NewBuffer(kIrcBuf);
  if (!p) return;
  WriteLog(u"IRC_Get\n");
  SendMalloced(MCMD_DSP, DSP_IRC_CTRL, OP_GET, p, 0, true);
}

void HidCmdChannel::IrcGetPair(std::uint8_t sub, std::uint8_t ch, std::uint8_t ch_end) {
  std::uint8_t* p = NewBuffer(kIrcBuf);
  if (!p) return;
  p[0] = ch;
  p[1] = ch_end;
  const char16_t* line = nullptr;
  switch (sub) {
    case DSP_IRC_DISTANCE: line = u"IRC_Get_Distance from ch(%d) to ch_end(%d)\n"; break;
    case DSP_IRC_TRIM: line = u"IRC_Get_Trim from ch(%d) to ch_end(%d)\n"; break;
    case DSP_IRC_SPK_SIZE: line = u"IRC_Get_Spk_Size from ch(%d) to ch_end(%d)\n"; break;
    case DSP_IRC_SPK_PHASE: line = u"IRC_Get_Spk_Phase from ch(%d) to ch_end(%d)\n"; break;
    case DSP_IRC_SPK_LEVEL: line = u"IRC_Get_Spk_Level from ch(%d) to ch_end(%d)\n"; break;
    default: line = u"IRC_Get_Noise_Level from ch(%d) to ch_end(%d)\n"; break;
  }
  WriteLog(line, ch, ch_end);
  SendMalloced(MCMD_DSP, sub, OP_GET, p, 2, true);
}

void HidCmdChannel::IrcGetBands(std::uint8_t sub, std::uint8_t ch, std::uint8_t band, std::uint8_t band_end) {
  std::uint8_t* p = NewBuffer(kIrcBuf);
  if (!p) return;
  p[0] = ch;
  p[1] = band;
  p[2] = band_end;
  if (sub == DSP_IRC_EQ)
    WriteLog(u"IRC_Get_EQ: from band(%d) to band_end(%d) @channel(%d)\n", band, band_end, ch);
  else
    WriteLog(u"IRC_Get_Spectrum: from band(%d) to band_end(%d) @channel(%d)\n", band, band_end, ch);
  SendMalloced(MCMD_DSP, sub, OP_GET, p, 3, true);
}

void HidCmdChannel::IRC_Get_Distance(std::uint8_t ch, std::uint8_t ch_end) { IrcGetPair(DSP_IRC_DISTANCE, ch, ch_end); }
void HidCmdChannel::IRC_Get_Trim(std::uint8_t ch, std::uint8_t ch_end) { IrcGetPair(DSP_IRC_TRIM, ch, ch_end); }
void HidCmdChannel::IRC_Get_EQ(std::uint8_t ch, std::uint8_t band, std::uint8_t band_end) {
  IrcGetBands(DSP_IRC_EQ, ch, band, band_end);
}
void HidCmdChannel::IRC_Get_Spk_Size(std::uint8_t ch, std::uint8_t ch_end) { IrcGetPair(DSP_IRC_SPK_SIZE, ch, ch_end); }
void HidCmdChannel::IRC_Get_Spk_Phase(std::uint8_t ch, std::uint8_t ch_end) { IrcGetPair(DSP_IRC_SPK_PHASE, ch, ch_end); }
void HidCmdChannel::IRC_Get_Spk_Level(std::uint8_t ch, std::uint8_t ch_end) { IrcGetPair(DSP_IRC_SPK_LEVEL, ch, ch_end); }
void HidCmdChannel::IRC_Get_Spectrum(std::uint8_t ch, std::uint8_t band, std::uint8_t band_end) {
  IrcGetBands(DSP_IRC_SPECTRUM, ch, band, band_end);
}
void HidCmdChannel::IRC_Get_Noise_Level(std::uint8_t ch, std::uint8_t ch_end) { IrcGetPair(DSP_IRC_NOISE_LEVEL, ch, ch_end); }

void HidCmdChannel::IRC_Get_RTA() {
  std::uint8_t* p = NewBuffer(kIrcBuf);
  if (!p) return;
  WriteLog(u"IRC_Get_RTA\n");
  SendMalloced(MCMD_DSP, DSP_IRC_RTA, OP_GET, p, 0, true);
}

void HidCmdChannel::IRC_Set_Test_Mic(std::uint8_t on, bool syncMode) {
  std::uint8_t* p = NewBuffer(kIrcBuf);
  if (!p) return;
  p[0] = on;
  WriteLog(u"IRC_Set_Test_Mic: on(%d)\n", on);
  SendMalloced(MCMD_DSP, DSP_IRC_TEST_MIC, OP_SET, p, 1, syncMode);
}

void HidCmdChannel::IRC_Sel_Test_Module(std::uint8_t module, bool syncMode) {
  WriteLog(u"IRC_Sel_Test_Module: Module(0x%x), syncMode(%d)\n", module, syncMode);
  std::uint8_t* p = NewBuffer(kIrcBuf);
  if (!p) return;
  p[0] = module;
  SendMalloced(MCMD_DSP, DSP_IRC_TEST_MODULE, OP_SET, p, 1, syncMode);
}

// ---- Scenes --------------------------------------------------------------------------------

int HidCmdChannel::SaveScene(std::uint8_t scene, std::uint8_t immediately) {
  const std::uint8_t p[2] = {scene, immediately};
  WriteLog(u"SaveScene scene(%d) immediately=%d\n", scene, immediately);
  return SendAndRead(MCMD_SCENE, SCENE_SAVE, OP_SET, p, 2, Limit::kRequest);
}

int HidCmdChannel::ReadScene(std::uint8_t from, std::uint8_t to) {
  const std::uint8_t p[2] = {from, to};
  WriteLog(u"ReadScene from scene(%d) to scene(%d)\n", from, to);
  return SendAndRead(MCMD_SCENE, SCENE_READ, OP_SET, p, 2, Limit::kRequest);
}

int HidCmdChannel::DeleteScene(std::uint8_t scene) {
  WriteLog(u"DeleteScene scene(%d)\n", scene);
  return SendAndRead(MCMD_SCENE, SCENE_DELETE, OP_SET, &scene, 1, Limit::kRequest);
}

int HidCmdChannel::SetSceneName(std::uint8_t scene, const std::uint8_t* name, std::uint8_t len) {
  std::uint8_t p[kNameBuf] = {};
  if (len + 2 > kNameBuf || (len > 0 && !name)) {
    WriteLog(u"SetSceneName: a name of %d bytes does not fit, not sent\n", len);
    return 0;
  }
  p[0] = scene;
  p[1] = len;
  if (len) std::memcpy(p + 2, name, len);
  // The name bytes are ANSI text, not necessarily terminated.
  std::string text(reinterpret_cast<const char*>(p + 2), len);
  text.resize(std::strlen(text.c_str()));
  WriteLogA("SetSceneName scene(%d), len(%d), (name)%s\n", scene, len, text.c_str());
  return SendAndRead(MCMD_SCENE, SCENE_NAME, OP_SET, p, static_cast<std::uint8_t>(len + 2), Limit::kRequest);
}

int HidCmdChannel::Get_Scene_Name(std::uint8_t scene) {
  return SendAndRead(MCMD_SCENE, SCENE_NAME, OP_GET, &scene, 1, Limit::kRequest);
}

int HidCmdChannel::SetSceneProfile(std::uint8_t scene, std::uint16_t offset, const std::uint8_t* data,
                                   std::uint8_t len) {
  std::uint8_t p[kProfileBuf] = {};
  if (len + 4 > kMaxPayload || (len > 0 && !data)) {
    WriteLog(u"SetSceneProfile: %d data bytes do not fit, not sent\n", len);
    return 0;
  }
  p[0] = scene;
  p[1] = static_cast<std::uint8_t>(offset >> 8);
  p[2] = static_cast<std::uint8_t>(offset & 0xFF);
  p[3] = len;
  if (len) std::memcpy(p + 4, data, len);
  WriteLog(u"SetSceneProfile scene(%d)\n", scene);
  return SendAndRead(MCMD_SCENE, SCENE_PROFILE, OP_SET, p, static_cast<std::uint8_t>(len + 4), Limit::kRequest);
}

int HidCmdChannel::GetSceneProfile(std::uint8_t scene, std::uint16_t offset, std::uint8_t len) {
  const std::uint8_t p[4] = {scene, static_cast<std::uint8_t>(offset >> 8), static_cast<std::uint8_t>(offset & 0xFF),
                             len};
  WriteLog(u"GetSceneProfile scene(%d), start = %d, data_len = %d\n", scene, offset, len);
  return SendAndRead(MCMD_SCENE, SCENE_PROFILE, OP_GET, p, 4, Limit::kRequest);
}

int HidCmdChannel::GetSceneState(std::uint8_t value) {
  return SendAndRead(MCMD_SCENE, SCENE_STATE, OP_GET, &value, 1, Limit::kRequest);
}

int HidCmdChannel::GetCurrentScene() { return SendAndRead(MCMD_SCENE, SCENE_CURRENT, OP_GET, nullptr, 0, Limit::kRequest); }

// ---- System --------------------------------------------------------------------------------

bool HidCmdChannel::Hand_Connect() {
  WriteLog(u"Hand_Connect\n");
  auto lock = LockRequest();
  if (!SendCtrlCommand(MCMD_MCU, MCU_HANDSHAKE, OP_SET, nullptr, 0)) return false;
  // Some bytes arriving is not enough: the handshake itself must have been decoded, after
  // the write (a stale one is taken before it).
  const std::uint32_t before = mHandshakeReplies;
  ReadReply(MCMD_MCU, MCU_HANDSHAKE, true, LimitMs(Limit::kRequest));
  return mHandshakeReplies != before;
}

int HidCmdChannel::Get_Flash_Version() {
  WriteLog(u"Get_Flash_Version\n");
  return SendAndRead(MCMD_MCU, MCU_FLASH_VERSION, OP_GET, nullptr, 0, Limit::kShort);
}

int HidCmdChannel::Get_Bootloader_Version() {
  WriteLog(u"Get_Bootloader_Version\n");
  return SendAndRead(MCMD_MCU, MCU_BOOTLOADER_VERSION, OP_GET, nullptr, 0, Limit::kShort);
}

int HidCmdChannel::SetPWD(const char* characters, std::uint8_t len) {
  std::uint8_t p[kNameBuf] = {};
  if (len + 1 > kNameBuf || (len > 0 && !characters)) {
    WriteLog(u"SetPWD: a password of %d characters does not fit, not sent\n", len);
    return 0;
  }
  p[0] = len;
  if (len) std::memcpy(p + 1, characters, len);
  WriteLog(u"SetPWD len(%d)\n", len);
  const int r = SendAndRead(MCMD_MCU, MCU_PASSWORD, OP_SET, p, static_cast<std::uint8_t>(len + 1), Limit::kRequest);
  std::memset(p, 0, sizeof p);
  return r;
}

int HidCmdChannel::Get_PWD() { return SendAndRead(MCMD_MCU, MCU_PASSWORD, OP_GET, nullptr, 0, Limit::kRequest); }

void HidCmdChannel::PC_Connect(std::uint8_t on) {
  WriteLog(u"PC_Connect = %d\n", on);
  SendAndRead(MCMD_MCU, MCU_PC_CONNECT, OP_SET, &on, 1, Limit::kNoRead);
}

int HidCmdChannel::MCU_Factory_Default() {
  return SendAndRead(MCMD_MCU, MCU_FACTORY_DEFAULT, OP_SET, nullptr, 0, Limit::kFactoryDefault);
}

void HidCmdChannel::Set_Power_Off_Time(int ms, bool syncMode) {
  std::uint8_t* p = NewBuffer(2);
  if (!p) return;
  p[0] = static_cast<std::uint8_t>((ms >> 8) & 0xFF);
  p[1] = static_cast<std::uint8_t>(ms & 0xFF);
  WriteLog(u"Set_Power_Off_Time = %dms\n", ms);
  SendMalloced(MCMD_MCU, MCU_POWER_OFF_TIME, OP_SET, p, 2, syncMode);
}

int HidCmdChannel::Get_Delay_Power_Off_Time() {
  WriteLog(u"Get_Delay_Power_Off_Time\n");
  return SendAndRead(MCMD_MCU, MCU_POWER_OFF_TIME, OP_GET, nullptr, 0, Limit::kShort);
}

// ---- Karaoke ---------------------------------------------------------------------------------

void HidCmdChannel::KtvSet(std::uint8_t sub, int value, bool twoBytes, bool syncMode) {
  std::uint8_t* p = NewBuffer(2);
  if (!p) return;
  // The width must match what the sub-command expects. In two bytes 300 goes out as 0x01, 0x2C; in
  // one byte only the low eight bits remain, so -3 goes out as 0xFD.
  if (twoBytes) {
    p[0] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
    p[1] = static_cast<std::uint8_t>(value & 0xFF);
  } else {
    p[0] = static_cast<std::uint8_t>(value & 0xFF);
  }
  SendMalloced(MCMD_KTV, sub, OP_SET, p, twoBytes ? 2 : 1, syncMode);
}

void HidCmdChannel::KTV_Mic_Vol_Ctrl(int value, bool syncMode) { KtvSet(0x01, value, false, syncMode); }
void HidCmdChannel::KTV_Music_Vol_Ctrl(int value, bool syncMode) { KtvSet(0x02, value, false, syncMode); }
void HidCmdChannel::KTV_Howling_Ctrl(int value, bool syncMode) { KtvSet(0x03, value, false, syncMode); }
void HidCmdChannel::KTV_Echo_Level_Ctrl(int value, bool syncMode) { KtvSet(0x04, value, false, syncMode); }
// The only karaoke setting sent as two bytes; the others have to fit into one.
void HidCmdChannel::KTV_Echo_Delay_Ctrl(int value, bool syncMode) { KtvSet(0x05, value, true, syncMode); }
void HidCmdChannel::KTV_Reverb_Level_Ctrl(int value, bool syncMode) { KtvSet(0x06, value, false, syncMode); }
void HidCmdChannel::KTV_Reverb_Time_Ctrl(int value, bool syncMode) { KtvSet(0x07, value, false, syncMode); }
void HidCmdChannel::KTV_Voice_Changer_Ctrl(int value, bool syncMode) { KtvSet(0x08, value, false, syncMode); }
void HidCmdChannel::KTV_Bass_Gain_Ctrl(int value, bool syncMode) { KtvSet(0x09, value, false, syncMode); }
void HidCmdChannel::KTV_Treble_Gain_Ctrl(int value, bool syncMode) { KtvSet(0x0A, value, false, syncMode); }

// The getters reuse the setters' sub-commands with OP_GET and an empty payload. The value arrives
// through DispatchReply, which hands main command 7 to ParseKtvReply.
int HidCmdChannel::Get_KTV_Mic_Vol() { return SendAndRead(MCMD_KTV, 0x01, OP_GET, nullptr, 0, Limit::kRequest); }
int HidCmdChannel::Get_KTV_Music_Vol() { return SendAndRead(MCMD_KTV, 0x02, OP_GET, nullptr, 0, Limit::kRequest); }
int HidCmdChannel::Get_KTV_Howling() { return SendAndRead(MCMD_KTV, 0x03, OP_GET, nullptr, 0, Limit::kRequest); }
int HidCmdChannel::Get_KTV_Echo_Level() { return SendAndRead(MCMD_KTV, 0x04, OP_GET, nullptr, 0, Limit::kRequest); }
int HidCmdChannel::Get_KTV_Echo_Delay() { return SendAndRead(MCMD_KTV, 0x05, OP_GET, nullptr, 0, Limit::kRequest); }
int HidCmdChannel::Get_KTV_Reverb_Level() {
  return SendAndRead(MCMD_KTV, 0x06, OP_GET, nullptr, 0, Limit::kRequest);
}
int HidCmdChannel::Get_KTV_Reverb_Time() { return SendAndRead(MCMD_KTV, 0x07, OP_GET, nullptr, 0, Limit::kRequest); }
int HidCmdChannel::Get_KTV_Voice_Changer() {
  return SendAndRead(MCMD_KTV, 0x08, OP_GET, nullptr, 0, Limit::kRequest);
}
// ReadScene also uses 0x09, under main command 2. DispatchReply compares the main command as well
// as the sub-command, so neither reply can end the other's wait.
int HidCmdChannel::Get_KTV_Bass_Gain() { return SendAndRead(MCMD_KTV, 0x09, OP_GET, nullptr, 0, Limit::kRequest); }
int HidCmdChannel::Get_KTV_Treble_Gain() {
  return SendAndRead(MCMD_KTV, 0x0A, OP_GET, nullptr, 0, Limit::kRequest);
}
