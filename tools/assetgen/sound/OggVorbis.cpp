// OGG Vorbis encode and decode in memory; see OggVorbis.h.
#include "sound/OggVorbis.h"

#include "sound/Dsp.h"

#include <vorbis/codec.h>
#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>

namespace assetgen {
namespace {

// Copies both parts of the page straight away, because libogg owns the memory behind them and may
// reuse it at the next call on the stream.
void appendPage(std::vector<unsigned char>& out, const ogg_page& page) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

// Read cursor over a byte vector for vorbisfile's callbacks.
struct MemReader {
    // Borrowed, not owned: the vector must outlive the OggVorbis_File that reads through this
    // cursor.
    const std::vector<unsigned char>* bytes;
    std::size_t pos = 0;
};

// Follows fread: returns whole items, fewer near the end and 0 once nothing is left. With 10 bytes
// left, size 1 and count 4096, it copies 10 and returns 10. The subtraction cannot wrap because
// memSeek keeps pos within the vector.
std::size_t memRead(void* dst, std::size_t size, std::size_t count, void* src) {
    auto* r = static_cast<MemReader*>(src);
    const std::size_t want = size * count;
    const std::size_t n = std::min(want, r->bytes->size() - r->pos);
    if (n > 0) std::memcpy(dst, r->bytes->data() + r->pos, n);
    r->pos += n;
    return size == 0 ? 0 : n / size;
}

int memSeek(void* src, ogg_int64_t offset, int whence) {
    auto* r = static_cast<MemReader*>(src);
    const auto size = static_cast<ogg_int64_t>(r->bytes->size());
    ogg_int64_t base = 0;
    if (whence == SEEK_CUR)
        base = static_cast<ogg_int64_t>(r->pos);
    else if (whence == SEEK_END)
        base = size;
    // A target equal to size is allowed, since vorbisfile seeks to the end to learn the length. A
    // refused seek leaves pos where it was.
    const ogg_int64_t to = base + offset;
    if (to < 0 || to > size) return -1;
    r->pos = static_cast<std::size_t>(to);
    return 0;
}

long memTell(void* src) { return static_cast<long>(static_cast<MemReader*>(src)->pos); }

} // namespace

std::vector<unsigned char> encodeVorbis(const std::vector<float>& interleaved,
                                        const VorbisParams& params) {
    std::vector<unsigned char> out;
    const int ch = params.channels;
    if (ch < 1 || ch > 2) return out;
    // Rounds down, so a trailing partial frame is dropped: 7 stereo floats give 3 frames.
    const std::size_t frames = interleaved.size() / static_cast<std::size_t>(ch);

    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, ch, dsp::kRate, params.quality) != 0) {
        vorbis_info_clear(&vi);
        return out;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    if (!params.title.empty()) vorbis_comment_add_tag(&vc, "TITLE", params.title.c_str());

    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, static_cast<int>(params.serial));

    ogg_packet header, headerComm, headerCode;
    vorbis_analysis_headerout(&vd, &vc, &header, &headerComm, &headerCode);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &headerComm);
    ogg_stream_packetin(&os, &headerCode);
    ogg_page page;
    // The audio must start on a fresh page, as the Vorbis mapping asks.
    while (ogg_stream_flush(&os, &page) != 0)
        appendPage(out, page);

    // Has to run after each vorbis_analysis_wrote to collect the blocks that are ready. Packets
    // pass through the bitrate manager even in VBR mode, and pageout hands over a page only when
    // enough data has gathered, so some may stay in the stream between calls.
    auto drain = [&] {
        ogg_packet packet;
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            while (vorbis_bitrate_flushpacket(&vd, &packet) == 1) {
                ogg_stream_packetin(&os, &packet);
                while (ogg_stream_pageout(&os, &page) != 0)
                    appendPage(out, page);
            }
        }
    };

    constexpr std::size_t kChunk = 4096;
    // 10000 frames go in as 4096, 4096 and 1808. n is never 0 here, which matters because a zero
    // count means end of stream to libvorbis.
    for (std::size_t at = 0; at < frames; at += kChunk) {
        const std::size_t n = std::min(kChunk, frames - at);
        float** buf = vorbis_analysis_buffer(&vd, static_cast<int>(n));
        for (int c = 0; c < ch; ++c)
            for (std::size_t i = 0; i < n; ++i)
                buf[c][i] = interleaved[(at + i) * ch + c];
        vorbis_analysis_wrote(&vd, static_cast<int>(n));
        drain();
    }
    // Marks the end of the input, so the drain after it gets the last blocks and the final packet
    // carries the end-of-stream flag.
    vorbis_analysis_wrote(&vd, 0);
    drain();
    while (ogg_stream_flush(&os, &page) != 0)
        appendPage(out, page);

    // The block and the DSP state refer to vi, so vi is cleared last.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

// If opening fails, out is untouched; if a later read fails, it keeps the samples decoded so far.
bool decodeVorbis(const std::vector<unsigned char>& bytes, DecodedAudio& out) {
    MemReader reader{&bytes};
    // No close callback, as the bytes belong to the caller.
    const ov_callbacks cb{memRead, memSeek, nullptr, memTell};
    OggVorbis_File vf;
    if (ov_open_callbacks(&reader, &vf, nullptr, 0, cb) != 0) return false;
    const vorbis_info* vi = ov_info(&vf, -1);
    out.channels = vi->channels;
    out.rate = vi->rate;
    out.samples.clear();
    const ogg_int64_t total = ov_pcm_total(&vf, -1);
    if (total > 0) out.samples.reserve(static_cast<std::size_t>(total) * vi->channels);
    bool ok = true;
    for (;;) {
        float** pcm = nullptr;
        int section = 0;
        // n counts frames per channel and may be below 4096; pcm points into vorbisfile's own
        // buffers, so the samples are copied before the next read.
        const long n = ov_read_float(&vf, &pcm, 4096, &section);
        if (n == 0) break;
        // Negative codes include a gap in the data, so a stream that could be resumed is rejected
        // too.
        if (n < 0) {
            ok = false;
            break;
        }
        for (long i = 0; i < n; ++i)
            for (int c = 0; c < out.channels; ++c)
                out.samples.push_back(pcm[c][i]);
    }
    ov_clear(&vf);
    return ok;
}

} // namespace assetgen
