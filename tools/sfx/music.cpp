// coachline-music DIR [--soundfont FILE] [--midi MIDIDIR]: renders the game's music (Score.h)
// through a General MIDI sound font and writes each song as DIR/NAME.ogg (content/audio in the
// repo), at the music's loudness and as a seamless loop. With --midi it also writes the MIDI files.
//
// Needs Debian's fluid-soundfont-gm; the suite does not re-make the music, it checks the files.
#include <fluidsynth.h>
#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "Loudness.h"
#include "Score.h"

namespace {

// Shared by the synth, the loudness measurement and the Vorbis encoder. If one of them used
// another rate, the pitch, length or level would come out wrong.
constexpr int kRate = 44100;
constexpr double kTailSeconds = 4.0;  // what rings on past the loop point is laid over its start

// The song as interleaved stereo, a loop of exactly its length; empty when the font will not load.
std::vector<float> render(const cl::sfx::Song& song, const std::string& midi, const std::string& font) {
    fluid_settings_t* settings = new_fluid_settings();
    fluid_settings_setnum(settings, "synth.sample-rate", kRate);
    // The player's clock follows the samples rendered, not wall time, so the tempo holds however
    // fast the loop below runs.
    fluid_settings_setstr(settings, "player.timing-source", "sample");
    fluid_settings_setint(settings, "synth.cpu-cores", 1);
    fluid_settings_setint(settings, "synth.reverb.active", 1);
    fluid_settings_setint(settings, "synth.chorus.active", 1);
    fluid_settings_setnum(settings, "synth.gain", 0.4);
    fluid_synth_t* synth = new_fluid_synth(settings);
    std::vector<float> out;
    if (fluid_synth_sfload(synth, font.c_str(), 1) == FLUID_FAILED) {
        std::cerr << "coachline-music: cannot load the sound font " << font << '\n';
    } else {
        fluid_player_t* player = new_fluid_player(synth);
        fluid_player_add_mem(player, midi.data(), midi.size());
        fluid_player_play(player);
        // Rounded to the nearest frame, since truncating a product just below a whole number would
        // lose one. A 60 s song gives 2646000 frames, and the 4 s tail brings total to 2822400.
        const auto frames = static_cast<std::size_t>(std::lround(song.seconds() * kRate));
        const auto total = frames + static_cast<std::size_t>(kTailSeconds * kRate);
        std::vector<float> left(total), right(total);
        // Rendering goes on past the song's end so that releases and reverb can die away into the
        // tail. The last block is cut short when total is not a multiple of 64.
        for (std::size_t at = 0; at < total;) {
            int n = static_cast<int>(std::min<std::size_t>(64, total - at));
            fluid_synth_write_float(synth, n, left.data() + at, 0, 1, right.data() + at, 0, 1);
            at += static_cast<std::size_t>(n);
        }
        fluid_player_stop(player);
        delete_fluid_player(player);
        // With 2646000 frames, frame 2646000 is added to frame 0, the next to frame 1, and so on.
        // When the loop restarts, the old notes still ring as they would have in a continuous
        // performance.
        for (std::size_t i = frames; i < total; ++i) {
            left[i - frames] += left[i];
            right[i - frames] += right[i];
        }
        out.resize(frames * 2);
        for (std::size_t i = 0; i < frames; ++i) {
            out[2 * i] = left[i];
            out[2 * i + 1] = right[i];
        }
    }
    // The player was deleted first because it uses the synth, and the synth goes before the
    // settings it was built from.
    delete_fluid_synth(synth);
    delete_fluid_settings(settings);
    return out;
}

// Takes interleaved stereo at kRate. False means the file could not be opened, the encoder refused
// the settings, or a write failed; stream errors stick, so one check at the end covers every
// write.
bool writeOgg(const std::string& file, const std::vector<float>& stereo, float quality) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, 2, kRate, quality) != 0) return false;
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_comment_add_tag(&vc, "ENCODER", "coachline-music");
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 0x436c);  // a fixed serial: the same song makes the same file
    ogg_packet header, comments, codebooks;
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codebooks);
    ogg_page page;
    // Flushing forces the three header packets out now, so the audio starts on a fresh page as Ogg
    // Vorbis requires.
    while (ogg_stream_flush(&os, &page)) {
        out.write(reinterpret_cast<const char*>(page.header), page.header_len);
        out.write(reinterpret_cast<const char*>(page.body), page.body_len);
    }
    const std::size_t frames = stereo.size() / 2;
    bool eos = false;
    for (std::size_t at = 0; !eos;) {
        // 2500 frames go in as 1024, 1024, 452 and then 0, and that last empty round is what tells
        // the encoder to finish.
        int n = static_cast<int>(std::min<std::size_t>(1024, frames - at));
        if (n > 0) {
            float** buf = vorbis_analysis_buffer(&vd, n);
            for (int i = 0; i < n; ++i) {
                // The encoder wants one array per channel: frame 1024 comes from stereo[2048] and
                // stereo[2049].
                buf[0][i] = stereo[2 * (at + i)];
                buf[1][i] = stereo[2 * (at + i) + 1];
            }
        }
        vorbis_analysis_wrote(&vd, n);  // 0: the end of the stream
        at += static_cast<std::size_t>(n);
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            // No packet is passed here because the bitrate manager takes the block and hands out
            // the finished packets below.
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&vd, &packet)) {
                ogg_stream_packetin(&os, &packet);
                while (ogg_stream_pageout(&os, &page)) {
                    out.write(reinterpret_cast<const char*>(page.header), page.header_len);
                    out.write(reinterpret_cast<const char*>(page.body), page.body_len);
                    if (ogg_page_eos(&page)) eos = true;
                }
            }
        }
        if (n == 0 && !eos) {
            // Nothing more to come out of the encoder: whatever is left is flushed.
            while (ogg_stream_flush(&os, &page)) {
                out.write(reinterpret_cast<const char*>(page.header), page.header_len);
                out.write(reinterpret_cast<const char*>(page.body), page.body_len);
            }
            // at no longer moves once n is 0, so without this the loop would not end if no page
            // carried the end mark.
            eos = true;
        }
    }
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    std::string dir, font = "/usr/share/sounds/sf2/FluidR3_GM.sf2", midiDir;
    // An option without its value, an unknown option or a second directory clears dir and ends the
    // loop, which leads to the usage message.
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--soundfont" && i + 1 < argc) font = argv[++i];
        else if (a == "--midi" && i + 1 < argc) midiDir = argv[++i];
        else if (dir.empty() && a.rfind("--", 0) != 0) dir = a;
        else dir.clear(), i = argc;
    }
    if (dir.empty()) {
        std::cerr << "usage: coachline-music DIR [--soundfont FILE] [--midi MIDIDIR]\n";
        return 2;
    }
    fluid_set_log_function(FLUID_WARN, nullptr, nullptr);  // the font's harmless notes
    for (const cl::sfx::Song& song : cl::sfx::composeSongs()) {
        std::string midi = cl::sfx::encodeMidi(song);
        if (!midiDir.empty()) {
            std::ofstream m(midiDir + "/" + song.name + ".mid", std::ios::binary | std::ios::trunc);
            m.write(midi.data(), static_cast<std::streamsize>(midi.size()));
        }
        std::vector<float> s = render(song, midi, font);
        // Stops at the first failure; songs already written stay on disk.
        if (s.empty()) return 1;
        // Taken before matchLoudness changes the samples in place, so the report can show both
        // levels.
        double before = cl::sfx::measureLoudness(s, kRate, 2);
        cl::sfx::matchLoudness(s, kRate, cl::sfx::targetLoudness(cl::sfx::LoudnessKind::Music), 2);
        std::string file = dir + "/" + song.name + ".ogg";
        if (!writeOgg(file, s, 0.1f)) {
            std::cerr << "coachline-music: cannot write " << file << '\n';
            return 1;
        }
        // The second figure is measured on the samples given to the encoder, not on the decoded
        // file.
        std::cout << file << ": " << song.seconds() << " s, rendered at " << before << " LUFS, written at "
                  << cl::sfx::measureLoudness(s, kRate, 2) << " LUFS\n";
    }
    return 0;
}
