// DSP parameters (main command 1): every set is stored and acknowledged, every get is
// answered in the layout the program decodes, from what the sets stored.
#include <algorithm>
#include <cmath>

#include "sim/processor.h"

namespace sim {

namespace {

constexpr std::uint8_t kMcmdDsp = 1;

std::uint8_t Hi(unsigned v) { return static_cast<std::uint8_t>(v >> 8); }
std::uint8_t Lo(unsigned v) { return static_cast<std::uint8_t>(v); }
// Clamping before narrowing makes an out-of-range level stop at the end of the signed byte instead
// of wrapping: -130 becomes -128 and goes out as 0x80.
std::uint8_t S8(int v) { return static_cast<std::uint8_t>(static_cast<std::int8_t>(std::clamp(v, -128, 127))); }

// Items of an inclusive range; 0 when last < first.
int Items(int first, int last) { return last >= first ? last - first + 1 : 0; }

// Q goes out in hundredths although TakeBand receives a tenths digit: a set with Q bytes 1, 4 is
// stored and read back as 1, 40.
void PutBand(Bytes& out, const Band& b) {
  out.insert(out.end(), {Hi(b.freq), Lo(b.freq), b.q_int, b.q_hundredths, b.gain_int, b.gain_tenths});
}

// Reads the six band bytes of a set command: Q arrives as integer and tenths digit.
bool TakeBand(const std::uint8_t* p, Band& b) {
  // Both digits are checked before b is touched, so a refused band leaves its target as it was.
  if (p[3] > 9 || p[5] > 9) return false;
  b.freq = static_cast<std::uint16_t>(p[0] << 8 | p[1]);
  b.q_int = p[2];
  b.q_hundredths = static_cast<std::uint8_t>(p[3] * 10);
  b.gain_int = p[4];
  b.gain_tenths = p[5];
  return true;
}

// The last item a reply can carry: inside the device and inside one report.
int ClampLast(int first, int last, int count, int header, int item) {
  // The header argument is the number of bytes before the items. The division drops a partial
  // item, so a long reply is cut between items and its header tells the reader where it stopped.
  const int fit = (kMaxReplyData - header) / item;
  return std::min({last, count - 1, first + fit - 1});
}

// The last item named in a reply header: the clamped last item, or, when nothing is left
// to send, a value below the first so that the reply carries no items.
std::uint8_t HeaderLast(int first, int last, int requested) {
  if (last >= first) return static_cast<std::uint8_t>(last);
  // With six items, a request for 7 to 9 is clamped to a last item of 5; 9 is not below 7, so the
  // header says 6. A reversed request such as 4 to 2 gets its own 2 back.
  if (requested < first) return static_cast<std::uint8_t>(requested);
  return static_cast<std::uint8_t>(first > 0 ? first - 1 : 0);
}

// The first channel of a pair takes the high nibble, so {2, 3} becomes 0x23. Slots at or beyond
// the count give 0, which keeps the reply a fixed size.
std::uint8_t PackPair(const Link& l, int i) {
  if (i >= l.count) return 0;
  return static_cast<std::uint8_t>((l.pairs[i][0] & 0x0F) << 4 | (l.pairs[i][1] & 0x0F));
}

// What linking does to the pairs' settings: the second output of each pair takes the
// equaliser bands, both filters and the equaliser bypass of the first; level, delay, mute
// and phase stay its own. Edits made while linked arrive for each output separately.
void CopyLinkedOutputs(Settings& s) {
  for (int i = 0; i < s.link.count; ++i) {
    const int from = s.link.pairs[i][0], to = s.link.pairs[i][1];
    if (from == to || from >= kOutputs || to >= kOutputs) continue;
    s.ch[to].bands = s.ch[from].bands;
    s.ch[to].hp = s.ch[from].hp;
    s.ch[to].lp = s.ch[from].lp;
    s.ch[to].peq_bypass = s.ch[from].peq_bypass;
  }
}

}  // namespace

Processor::Answer Processor::HandleDsp(const Request& r) {
  if (r.op == kOpSet) return HandleDspSet(r);
  if (r.op == kOpGet) return HandleDspGet(r);
  return {{Ack(kMcmdDsp, r.sub, kNotReady)}};
}

Processor::Answer Processor::HandleDspSet(const Request& r) {
  const Bytes& d = r.data;
  const std::size_t len = d.size();
  const Answer ok{{Ack(kMcmdDsp, r.sub, kAckReady)}};
  const Answer no{{Ack(kMcmdDsp, r.sub, kNotReady)}};
  Settings* s = len >= 1 ? SceneSettings(d[0]) : nullptr;

  // Per-channel commands: scene, source, first, last, then `item` bytes per channel.
  int first = 0, last = -1, n = 0;
  auto range = [&](int item, int limit) {
    if (!s || len < 4) return false;
    first = d[2];
    last = d[3];
    n = Items(first, last);
    return len == 4 + static_cast<std::size_t>(n * item) && (n == 0 || last < limit);
  };
  auto link = [&](Link& l) {
    if (!s || len < 3 || d[2] > kOutputs / 2 || len != 3u + 2u * d[2]) return no;
    for (std::size_t i = 3; i < len; ++i)
      if (d[i] >= kOutputs) return no;
    l = Link{};
    l.on = d[1];
    l.count = d[2];
    for (int i = 0; i < l.count; ++i) l.pairs[i] = {d[3 + 2 * i], d[4 + 2 * i]};
    return ok;
  };

  switch (r.sub) {
    case 0x01:  // the source as its device code
      if (len != 1 || d[0] < kFirstSourceCode || d[0] >= kFirstSourceCode + kSources) return no;
      live.source = d[0];
      return ok;
    case 0x02:  // the command carries 6 - dB
      if (len != 1) return no;
      live.main_volume_db = static_cast<std::int8_t>(std::clamp(6 - static_cast<std::int8_t>(d[0]), -128, 127));
      return ok;
    case 0x03:
      if (len != 1) return no;
      live.sub_volume = static_cast<std::int8_t>(d[0]);
      return ok;
    case 0x04:
      if (len != 1) return no;
      live.mute = d[0];
      return ok;
    case 0x26:
      if (len != 1) return no;
      live.input_threshold = static_cast<std::int8_t>(d[0]);
      return ok;
    case 0x05: {  // scene, source, ch, filter (2 high-pass, 1 low-pass), type, freq, slope
      if (!s || len != 8 || d[2] >= kOutputs || (d[3] != 1 && d[3] != 2)) return no;
      Filter& f = d[3] == 2 ? s->ch[d[2]].hp : s->ch[d[2]].lp;
      f.type = d[4];
      f.freq = static_cast<std::uint16_t>(d[5] << 8 | d[6]);
      f.slope = d[7];
      return ok;
    }
    case 0x06: {
      Band b;
      if (!s || len != 10 || d[2] >= kOutputs || d[3] >= kBands || !TakeBand(&d[4], b)) return no;
      s->ch[d[2]].bands[d[3]] = b;
      return ok;
    }
    case 0x07:
      if (!range(3, kOutputs)) return no;
      for (int i = 0; i < n; ++i)
        if ((d[5 + 3 * i] << 8 | d[6 + 3 * i]) >= 1000) return no;
      for (int i = 0; i < n; ++i) {
        Channel& c = s->ch[first + i];
        c.delay_ms = d[4 + 3 * i];
        c.delay_thousandths = static_cast<std::uint16_t>(d[5 + 3 * i] << 8 | d[6 + 3 * i]);
      }
      return ok;
    case 0x08: {
      const int item = trim_hundredths ? 2 : 1;
      if (!range(item, kOutputs)) return no;
      for (int i = 0; i < n; ++i)
        if (trim_hundredths && d[5 + 2 * i] >= 100) return no;
      for (int i = 0; i < n; ++i) {
        Channel& c = s->ch[first + i];
        c.trim_int = d[4 + item * i];
        c.trim_hundredths = trim_hundredths ? d[5 + 2 * i] : 0;
      }
      return ok;
    }
    case 0x09:
    case 0x0A:
    case 0x0D:
    case 0x12:
      if (!range(1, kOutputs)) return no;
      if (r.sub == 0x0D)
        for (int i = 0; i < n; ++i)
          if (d[4 + i] > 24) return no;
      for (int i = 0; i < n; ++i) {
        Channel& c = s->ch[first + i];
        std::uint8_t& field = r.sub == 0x09 ? c.mute : r.sub == 0x0A ? c.phase : r.sub == 0x0D ? c.speaker : c.peq_bypass;
        field = d[4 + i];
      }
      return ok;
    case 0x0B: {
      const int item = MaskBytes();
      if (!range(item, kOutputs) || d[1] >= kSources) return no;
      for (int i = 0; i < n; ++i)
        s->mix[d[1]][first + i] =
            item == 2 ? static_cast<std::uint16_t>(d[4 + 2 * i] << 8 | d[5 + 2 * i]) : d[4 + i];
      return ok;
    }
    case 0x0C: {  // scene, source, output, the inputs routed to it
      if (!s || len < 3 || d[1] >= kSources || d[2] >= kOutputs) return no;
      std::uint16_t mask = 0;
      for (std::size_t i = 3; i < len; ++i) {
        if (d[i] >= input_count) return no;
        mask = static_cast<std::uint16_t>(mask | 1u << d[i]);
      }
      s->remap[d[1]][d[2]] = mask;
      return ok;
    }
    case 0x0E:  // linking copies each pair's first output onto its second
      if (!s) return no;
      {
        const Answer a = link(s->link);
        if (a.frames == ok.frames && s->link.on == 1) CopyLinkedOutputs(*s);
        return a;
      }
    case 0x30:
      return link(s ? s->trim_link : live.trim_link);
    case 0x31:
      return link(s ? s->delay_link : live.delay_link);
    case 0x0F:
      if (!s || len != 2) return no;
      s->lock = d[1];
      return ok;
    case 0x10:
      if (!s || len != 3) return no;
      s->dsp_bypass = d[2];
      return ok;
    case 0x11:  // scene, source, count, channels: their bands back to flat
      if (!s || len < 3 || len != 3u + d[2]) return no;
      for (std::size_t i = 3; i < len; ++i)
        if (d[i] >= kOutputs) return no;
      for (std::size_t i = 3; i < len; ++i) s->ch[d[i]].bands = FactoryBands();
      return ok;
    case 0x20:
    case 0x21:
    case 0x22:
      if (!range(1, input_count)) return no;
      for (int i = 0; i < n; ++i) {
        InputChannel& in = s->in[first + i];
        if (r.sub == 0x20) in.trim = static_cast<std::int8_t>(d[4 + i]);
        if (r.sub == 0x21) in.mute = d[4 + i];
        if (r.sub == 0x22) in.phase = d[4 + i];
      }
      return ok;
    case 0x23: {  // scene, source, ch, band, band_end, six bytes per band
      if (!s || len < 5 || d[2] >= input_count || d[4] >= kBands) return no;
      const int count = Items(d[3], d[4]);
      if (len != 5u + 6u * count) return no;
      std::array<Band, kBands> bands = s->in[d[2]].bands;
      for (int i = 0; i < count; ++i)
        if (!TakeBand(&d[5 + 6 * i], bands[d[3] + i])) return no;
      s->in[d[2]].bands = bands;
      return ok;
    }
    case 0x24: {  // scene, source, input, out_x, out_y, one trim per output
      if (!s || len < 5 || d[1] >= kSources || d[2] >= input_count) return no;
      const int count = Items(d[3], d[4]);
      if (len != 5u + count || (count && d[4] >= kOutputs)) return no;
      for (int i = 0; i < count; ++i) s->mix_trim[d[1]][d[2]][d[3] + i] = static_cast<std::int8_t>(d[5 + i]);
      return ok;
    }
    case 0x13: {  // room correction: action, channel mask, equaliser mode
      if (len != 4) return no;
      const std::uint16_t mask = static_cast<std::uint16_t>(d[1] << 8 | d[2]);
      switch (d[0]) {
        case 0:
          irc.Stop();
          return ok;
        case 1:
          irc.Start(mask, d[3]);
          return ok;
        case 2:
          return irc.Apply(live) ? ok : no;
        case 3:  // discard the correction (or the run in progress)
          irc.Stop();
          return ok;
        default:
          return no;
      }
    }
    case 0x1D:
    case 0x1E:
      return len == 1 ? ok : no;
    default:
      return no;
  }
}

// A malformed request is refused, but a range that ends too far is shortened and the reply header
// names what was sent. Gets leave the settings alone, though the 0x13 poll moves the
// room-correction run.
Processor::Answer Processor::HandleDspGet(const Request& r) {
  const Bytes& d = r.data;
  const std::size_t len = d.size();
  const Answer no{{Ack(kMcmdDsp, r.sub, kNotReady)}};
  auto reply = [&](const Bytes& data) -> Answer { return {{BuildFrame(kMcmdDsp, r.sub, kOpReply, data)}}; };
  Settings* s = len >= 1 ? SceneSettings(d[0]) : nullptr;

  // Replies with the common header: scene, source, first, last, then the items.
  auto per_channel = [&](int item, int count, auto&& put) -> Answer {
    // The callers' lambdas use s and d[1] without testing them, which relies on this check running
    // before put.
    if (!s || len != 4) return no;
    const int first = d[2];
    const int last = ClampLast(first, d[3], count, 4, item);
    Bytes out{d[0], d[1], d[2], HeaderLast(first, last, d[3])};
    for (int c = first; c <= last; ++c) put(out, c);
    return reply(out);
  };
  // Room-correction replies: first, last, then the items.
  auto irc_channels = [&](int item, auto&& put) -> Answer {
    if (len != 2) return no;
    const int first = d[0];
    const int last = ClampLast(first, d[1], kOutputs, 2, item);
    Bytes out{d[0], HeaderLast(first, last, d[1])};
    for (int c = first; c <= last; ++c) put(out, c);
    return reply(out);
  };
  auto eq_bands = [&](const std::array<Band, kBands>& bands, int band, int band_end) {
    // A start band beyond the table needs no refusal here: ClampLast then returns less than band,
    // so the loop never indexes the array and the reply carries no bands.
    const int last = ClampLast(band, band_end, kBands, 5, 6);
    Bytes out{d[0], d[1], d[2], static_cast<std::uint8_t>(band), HeaderLast(band, last, band_end)};
    for (int b = band; b <= last; ++b) PutBand(out, bands[b]);
    return reply(out);
  };
  auto link = [&](Link Settings::*field) -> Answer {
    if (!s || len != 1) return no;
    const Link& l = s->*field;
    // The reply has no pair count. With the pairs {0, 1} and {2, 3} it ends in 0x01, 0x23, 0x00.
    return reply({d[0], l.on, PackPair(l, 0), PackPair(l, 1), PackPair(l, 2)});
  };

  switch (r.sub) {
    case 0x00: {
      Bytes out{kSources};
      for (int i = 0; i < kSources; ++i) out.push_back(static_cast<std::uint8_t>(kFirstSourceCode + i));
      return reply(out);
    }
    case 0x01:
      return reply({live.source});
    case 0x02:
      return reply({S8(live.main_volume_db)});
    case 0x03:
      return reply({S8(live.sub_volume)});
    case 0x04:
      return reply({live.mute});
    case 0x26:
      // An empty request reads the live threshold and a scene byte selects that scene's. An
      // unknown scene is refused here, or it would fall back to the live value below.
      if (len >= 1 && !s) return no;
      return reply({S8((s ? s : &live)->input_threshold)});
    case 0x05:
      return per_channel(8, kOutputs, [&](Bytes& o, int c) {
        const Filter& hp = s->ch[c].hp;
        const Filter& lp = s->ch[c].lp;
        o.insert(o.end(), {hp.type, Hi(hp.freq), Lo(hp.freq), hp.slope, lp.type, Hi(lp.freq), Lo(lp.freq), lp.slope});
      });
    case 0x06:
      if (!s || len != 5 || d[2] >= kOutputs) return no;
      return eq_bands(s->ch[d[2]].bands, d[3], d[4]);
    case 0x23:
      if (!s || len != 5 || d[2] >= input_count) return no;
      return eq_bands(s->in[d[2]].bands, d[3], d[4]);
    case 0x07:
      return per_channel(3, kOutputs, [&](Bytes& o, int c) {
        const Channel& ch = s->ch[c];
        o.insert(o.end(), {ch.delay_ms, Hi(ch.delay_thousandths), Lo(ch.delay_thousandths)});
      });
    case 0x08:
      return per_channel(trim_hundredths ? 2 : 1, kOutputs, [&](Bytes& o, int c) {
        const Channel& ch = s->ch[c];
        // The one-byte form is the signed level (minus the stored attenuation); the
        // two-byte form is the attenuation in integer and hundredths.
        if (trim_hundredths) {
          o.insert(o.end(), {ch.trim_int, ch.trim_hundredths});
        } else {
          o.push_back(S8(-static_cast<int>(ch.trim_int)));
        }
      });
    case 0x09:
      return per_channel(1, kOutputs, [&](Bytes& o, int c) { o.push_back(s->ch[c].mute); });
    case 0x0A:
      return per_channel(1, kOutputs, [&](Bytes& o, int c) { o.push_back(s->ch[c].phase); });
    case 0x0D:
      return per_channel(1, kOutputs, [&](Bytes& o, int c) { o.push_back(s->ch[c].speaker); });
    case 0x12:
      return per_channel(1, kOutputs, [&](Bytes& o, int c) { o.push_back(s->ch[c].peq_bypass); });
    case 0x10:
      // The bypass is one value per scene, repeated for each output asked for to fit the
      // per-channel layout.
      return per_channel(1, kOutputs, [&](Bytes& o, int) { o.push_back(s->dsp_bypass); });
    case 0x0B:
    case 0x0C: {
      // The lambda below indexes by d[1], so the source is bounded here. The length is tested
      // first so that d[1] exists; per_channel refuses the other lengths.
      if (len == 4 && d[1] >= kSources) return no;
      const int item = MaskBytes();
      return per_channel(item, kOutputs, [&](Bytes& o, int c) {
        const std::uint16_t mask = r.sub == 0x0B ? s->mix[d[1]][c] : s->remap[d[1]][c];
        if (item == 2) o.push_back(Hi(mask));
        o.push_back(Lo(mask));
      });
    }
    case 0x0E:
      return link(&Settings::link);
    case 0x30:
      return link(&Settings::trim_link);
    case 0x31:
      return link(&Settings::delay_link);
    case 0x0F:
      if (!s || len != 1) return no;
      return reply({d[0], s->lock});
    case 0x11:
      if (!s || len < 1) return no;
      return reply({d[0]});
    case 0x20:
      return per_channel(1, input_count, [&](Bytes& o, int c) { o.push_back(static_cast<std::uint8_t>(s->in[c].trim)); });
    case 0x21:
      return per_channel(1, input_count, [&](Bytes& o, int c) { o.push_back(s->in[c].mute); });
    case 0x22:
      return per_channel(1, input_count, [&](Bytes& o, int c) { o.push_back(s->in[c].phase); });
    case 0x24: {  // scene, source, input, out_x, out_y
      if (!s || len != 5 || d[1] >= kSources || d[2] >= input_count) return no;
      const int first = d[3];
      const int last = ClampLast(first, d[4], kOutputs, 5, 1);
      Bytes out(d.begin(), d.end());
      // The first four request bytes are echoed as they came; only the last output is replaced by
      // the one really sent.
      out[4] = HeaderLast(first, last, d[4]);
      for (int o = first; o <= last; ++o) out.push_back(static_cast<std::uint8_t>(s->mix_trim[d[1]][d[2]][o]));
      return reply(out);
    }
    case 0x27: {  // ch_x, ch_y: the input levels as (dB + 100, tenths)
      if (len != 2) return no;
      const int first = d[0];
      const int last = ClampLast(first, d[1], input_count, 2, 2);
      Bytes out{d[0], HeaderLast(first, last, d[1])};
      for (int c = first; c <= last; ++c) {
        // A level of -42.5 dB becomes 575 and goes out as 57, 5. The upper limit of 2559 keeps the
        // whole part within a byte, as 255, 9; anything below -100 dB reads as 0, 0.
        const long t = std::clamp(std::lround((noise_db[c] + 100.0) * 10.0), 0L, 2559L);
        out.push_back(static_cast<std::uint8_t>(t / 10));
        out.push_back(static_cast<std::uint8_t>(t % 10));
      }
      return reply(out);
    }
    case 0x13: {
      // This read has a side effect: while a run is active each poll takes it one step on, so a
      // run that nobody polls never completes.
      const auto st = irc.Poll();
      return reply(Bytes(st.begin(), st.end()));
    }
    case 0x14:
      return irc_channels(2, [&](Bytes& o, int c) {
        const unsigned h = RoomCorrection::DistanceHundredths(c);
        o.push_back(static_cast<std::uint8_t>(h / 100));
        o.push_back(static_cast<std::uint8_t>(h % 100));
      });
    case 0x15:
    case 0x17:
    case 0x18:
    case 0x19:
    case 0x1B:
      return irc_channels(1, [&](Bytes& o, int c) { o.push_back(RoomCorrection::Level(r.sub, c)); });
    case 0x16: {  // ch, band, band_end: the correction equaliser
      if (len != 3 || d[0] >= kOutputs) return no;
      const int first = d[1];
      const int last = ClampLast(first, d[2], kCorrectionBands, 3, 6);
      Bytes out{d[0], d[1], HeaderLast(first, last, d[2])};
      for (int b = first; b <= last; ++b) PutBand(out, irc.Correction(d[0], b));
      return reply(out);
    }
    case 0x1A: {  // ch, first point, last point: the measured spectrum
      if (len != 3 || d[0] >= kOutputs) return no;
      const int first = d[1];
      const int last = ClampLast(first, d[2], kSpectrumPoints, 3, 5);
      Bytes out{d[0], d[1], HeaderLast(first, last, d[2])};
      for (int k = first; k <= last; ++k) {
        const SpectrumPoint p = RoomCorrection::Spectrum(d[0], k);
        // Point 60 lies at 20 * 10^1.5 = 632.46 Hz, which rounds to 63246 and is sent as 632 in
        // two bytes, then 46.
        const long f = std::lround(p.freq * 100.0);
        const long g = std::lround(p.level * 100.0);  // hundredths share the level's sign
        // Division truncates towards zero and the remainder keeps the sign, so -3.25 dB goes out
        // as -3 and -25. For -0.40 dB the whole part is 0 and only the hundredths carry the sign.
        out.insert(out.end(), {Hi(static_cast<unsigned>(f / 100)), Lo(static_cast<unsigned>(f / 100)),
                               static_cast<std::uint8_t>(f % 100), S8(static_cast<int>(g / 100)),
                               S8(static_cast<int>(g % 100))});
      }
      return reply(out);
    }
    case 0x1C: {
      Bytes out;
      // The values are a fixed pattern between 40 and 56, independent of any setting: band 4 gives
      // 40 + 20 % 17 = 43.
      for (int b = 0; b < kBands; ++b) out.push_back(static_cast<std::uint8_t>(40 + (b * 5) % 17));
      return reply(out);
    }
    default:
      return no;
  }
}

}  // namespace sim
