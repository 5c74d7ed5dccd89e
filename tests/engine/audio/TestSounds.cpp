// Test sound writers (see TestSounds.h). Quiet tones, not silence, so an encoder cannot reduce
// them to nothing.
#include "TestSounds.h"

#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

namespace orb::test {
namespace {

constexpr int kRate = 44100;

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<FILE, FileCloser>;

float sample(long i) { return 0.1f * std::sin(2.0f * 3.14159265f * 440.0f * i / kRate); }

void put(std::vector<unsigned char>& b, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        b.push_back(static_cast<unsigned char>((v >> (8 * i)) & 255));
}

bool writePage(FILE* f, const ogg_page& og) {
    return std::fwrite(og.header, 1, static_cast<size_t>(og.header_len), f) ==
               static_cast<size_t>(og.header_len) &&
           std::fwrite(og.body, 1, static_cast<size_t>(og.body_len), f) ==
               static_cast<size_t>(og.body_len);
}

} // namespace

bool writeTestWav(const std::string& path, double sec) {
    const auto n = static_cast<uint32_t>(sec * kRate);
    std::vector<unsigned char> b;
    b.insert(b.end(), {'R', 'I', 'F', 'F'});
    put(b, 36 + n * 2, 4);
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put(b, 16, 4);
    put(b, 1, 2); // PCM
    put(b, 1, 2); // mono
    put(b, kRate, 4);
    put(b, kRate * 2, 4);
    put(b, 2, 2);
    put(b, 16, 2);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    put(b, n * 2, 4);
    for (uint32_t i = 0; i < n; ++i)
        put(b, static_cast<uint16_t>(static_cast<int16_t>(sample(i) * 32767.0f)), 2);
    File f(std::fopen(path.c_str(), "wb"));
    return f && std::fwrite(b.data(), 1, b.size(), f.get()) == b.size();
}

bool writeTestOgg(const std::string& path, double sec) {
    File f(std::fopen(path.c_str(), "wb"));
    if (!f) return false;
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, 1, kRate, 0.1f) != 0) {
        vorbis_info_clear(&vi);
        return false;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block vb;
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 1);

    bool ok = true;
    ogg_packet header, comments, codebooks;
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codebooks);
    ogg_page og;
    while (ogg_stream_flush(&os, &og) != 0)
        ok = ok && writePage(f.get(), og);

    const long total = static_cast<long>(sec * kRate);
    long done = 0;
    bool eos = false;
    while (!eos) {
        const long n = std::min(1024L, total - done);
        if (n > 0) {
            float** buf = vorbis_analysis_buffer(&vd, static_cast<int>(n));
            for (long i = 0; i < n; ++i)
                buf[0][i] = sample(done + i);
            vorbis_analysis_wrote(&vd, static_cast<int>(n));
            done += n;
        } else {
            vorbis_analysis_wrote(&vd, 0); // end of stream
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd, &op) != 0) {
                ogg_stream_packetin(&os, &op);
                while (ogg_stream_pageout(&os, &og) != 0) {
                    ok = ok && writePage(f.get(), og);
                    if (ogg_page_eos(&og) != 0) eos = true;
                }
            }
        }
        if (n <= 0 && !eos) {
            while (ogg_stream_flush(&os, &og) != 0)
                ok = ok && writePage(f.get(), og);
            eos = true;
        }
    }
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return ok;
}

} // namespace orb::test
