/*
 * Compares a sound file with a recording of what the device played, to tell which parts of it
 * never arrived. The file is brought to mono 16-bit samples, AlignInRecording finds the sample of
 * the recording where the file begins, and FindMissing compares the RMS levels of 20 ms windows of
 * both from that point on, scaled by how loud the file's loudest window came through. What falls
 * short comes back as the file's sample spans, merged, and a sentence for a test's failure
 * message; MissingFromRecording keeps only the sentence.
 */
#include "support/SoundCompare.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "support/AudioServer.h"

namespace testing_support {
namespace {

constexpr long kEnvelopeBin = 44;       // about 1 ms
constexpr long kWindow = 882;           // 20 ms
// 882 = 21 * 42, so stepping by 42 from any multiple of 42 passes every multiple of 882.
constexpr long kStep = kWindow / 21;    // about 1 ms, and the 20 ms grid is among the steps

// Rounded: 882 samples give 20 ms, 44 give 1 ms.
long Ms(long samples) { return std::lround(static_cast<double>(samples) * 1000 / kDeviceRate); }

// Sums of squares, so the level of any stretch comes at once; samples outside
// the signal count as silence.
class Energy {
public:
    // sums_[i] is the sum of squares of the first i samples, so a stretch's sum is one
    // subtraction.
    explicit Energy(const std::vector<std::int16_t>& v) : sums_(v.size() + 1, 0.0) {
        for (std::size_t i = 0; i < v.size(); ++i) sums_[i + 1] = sums_[i] + static_cast<double>(v[i]) * v[i];
    }
    // RMS of [from, from + n).
    double Level(long from, long n) const {
        if (n <= 0) return 0.0;
        const long size = static_cast<long>(sums_.size()) - 1;
        // Clamping the ends while still dividing by n makes the part outside the signal count as
        // zeros: on a signal of all 1000s, Level(-441, 882) is sqrt(441 * 1000000 / 882), about
        // 707.
        const long a = std::clamp(from, 0L, size), b = std::clamp(from + n, 0L, size);
        return std::sqrt((sums_[static_cast<std::size_t>(b)] - sums_[static_cast<std::size_t>(a)]) /
                         static_cast<double>(n));
    }

private:
    std::vector<double> sums_;
};

std::vector<double> Envelope(const std::vector<std::int16_t>& v) {
    // Mean absolute value per 44-sample bin; a last partial bin is dropped, and a signal under 44
    // samples has no envelope.
    std::vector<double> e(v.size() / kEnvelopeBin);
    for (std::size_t b = 0; b < e.size(); ++b) {
        double s = 0;
        for (long i = 0; i < kEnvelopeBin; ++i) s += std::abs(v[b * kEnvelopeBin + static_cast<std::size_t>(i)]);
        e[b] = s / kEnvelopeBin;
    }
    return e;
}

// "12-32 ms": the part of the file a window starting at s covers.
std::string Covered(long s, long fileSize) {
    std::ostringstream out;
    out << Ms(std::max(s, 0L)) << "-" << Ms(std::min(s + kWindow, fileSize)) << " ms";
    return out.str();
}

}  // namespace

// Channels are averaged per frame; 8-bit data is unsigned around 128 and is scaled by 256 to the
// 16-bit range, 16-bit data is little-endian; a trailing partial frame is dropped, and 0 channels
// is read as 1.
std::vector<std::int16_t> MonoSamples(const tk::WavData& wav) {
    std::vector<std::int16_t> out;
    const int ch = std::max(wav.channels, 1);
    const std::size_t bytesPerSample = wav.bitsPerSample == 8 ? 1 : 2;
    const std::size_t frames = wav.samples.size() / (bytesPerSample * static_cast<std::size_t>(ch));
    out.reserve(frames);
    for (std::size_t f = 0; f < frames; ++f) {
        int sum = 0;
        for (int c = 0; c < ch; ++c) {
            const std::size_t i = (f * static_cast<std::size_t>(ch) + static_cast<std::size_t>(c)) * bytesPerSample;
            sum += bytesPerSample == 1 ? (wav.samples[i] - 128) * 256
                                       : static_cast<std::int16_t>(wav.samples[i] | (wav.samples[i + 1] << 8));
        }
        out.push_back(static_cast<std::int16_t>(sum / ch));
    }
    return out;
}

// One past the last sample above 1% of the peak, in integer division: with a peak of 20000 a
// sample must pass 200; under a peak of 100 any nonzero sample counts. 0 for an empty or silent
// file.
long AudibleEnd(const std::vector<std::int16_t>& file) {
    if (file.empty()) return 0;
    const int peak = std::abs(*std::max_element(file.begin(), file.end(), [](int a, int b) {
        return std::abs(a) < std::abs(b);
    }));
    for (long i = static_cast<long>(file.size()); i > 0; --i)
        if (std::abs(file[static_cast<std::size_t>(i - 1)]) > peak / 100) return i;
    return 0;
}

// The sample of rec at which file best lines up, or -1 when the recording is empty or its loudest
// sample is under 16.
long AlignInRecording(const std::vector<std::int16_t>& file, const std::vector<std::int16_t>& rec) {
    const auto loudest = std::max_element(rec.begin(), rec.end(), [](int a, int b) { return std::abs(a) < std::abs(b); });
    // The empty check comes first, so an empty recording's end iterator is never read.
    if (rec.empty() || std::abs(*loudest) < 16) return -1;
    // The envelopes narrow it down to the millisecond, but a sound that
    // swells and fades in a rhythm of its own (the chime) matches nearly as
    // well a few milliseconds off: each of the best few is tried on the
    // waveform, where only the right sample matches best.
    const std::vector<double> ef = Envelope(file), er = Envelope(rec);
    // score[off] is the envelopes' dot product with the file placed off bins into the recording;
    // the file's tail past the recording's end counts nothing.
    std::vector<double> score(er.size());
    for (std::size_t off = 0; off < er.size(); ++off)
        for (std::size_t i = 0; i < ef.size() && off + i < er.size(); ++i) score[off] += ef[i] * er[off + i];
    // Local maxima; on a flat run only its last bin counts, as it must beat its right neighbour.
    std::vector<std::size_t> peaks;
    for (std::size_t b = 0; b < score.size(); ++b)
        if ((b == 0 || score[b] >= score[b - 1]) && (b + 1 == score.size() || score[b] > score[b + 1]))
            peaks.push_back(b);
    constexpr std::size_t kCandidates = 8;
    std::partial_sort(peaks.begin(), peaks.begin() + static_cast<long>(std::min(kCandidates, peaks.size())),
                      peaks.end(), [&](std::size_t a, std::size_t b) { return score[a] > score[b]; });
    peaks.resize(std::min(kCandidates, peaks.size()));

    // With no candidate (a recording under one bin long) the answer stays 0.
    long bestOff = 0;
    double bestCorr = -1e300;
    const long recSize = static_cast<long>(rec.size());
    for (const std::size_t bin : peaks) {
        const long around = static_cast<long>(bin) * kEnvelopeBin;
        // Each candidate bin is searched one bin either side, sample by sample, by the waveforms'
        // dot product.
        for (long off = std::max(0L, around - kEnvelopeBin); off <= around + kEnvelopeBin && off < recSize; ++off) {
            double s = 0;
            for (std::size_t i = 0; i < file.size() && off + static_cast<long>(i) < recSize; ++i)
                s += static_cast<double>(file[i]) * rec[static_cast<std::size_t>(off) + i];
            if (s > bestCorr) {
                bestCorr = s;
                bestOff = off;
            }
        }
    }
    return bestOff;
}

std::string MissingFromRecording(const std::vector<std::int16_t>& file,
                                 const std::vector<std::int16_t>& rec, long offset) {
    return FindMissing(file, rec, offset).text;
}

// Spans are sample ranges of the file, half-open and clipped to it.
Missing FindMissing(const std::vector<std::int16_t>& file, const std::vector<std::int16_t>& rec, long offset) {
    const long size = static_cast<long>(file.size());
    Missing missing;
    auto& spans = missing.spans;
    // Adds a 20 ms window as a span, merging it into the last one when they touch: right only
    // while it is called in ascending order.
    const auto cover = [&](long from) {
        const long a = std::max(from, 0L), b = std::min(from + kWindow, size);
        if (a >= b) return;
        if (!spans.empty() && a <= spans.back().second) spans.back().second = std::max(spans.back().second, b);
        else spans.emplace_back(a, b);
    };
    // Nothing aligned: the whole file counts as missing.
    if (offset < 0) {
        missing.text = "nothing was heard: the recording is silent";
        missing.spans = {{0, size}};
        return missing;
    }
    const Energy ef(file), er(rec);
    const long windows = (size + kWindow - 1) / kWindow;
    std::vector<double> lf(static_cast<std::size_t>(windows)), lr(lf.size());
    for (long w = 0; w < windows; ++w) {
        const long n = std::min(kWindow, size - w * kWindow);
        lf[static_cast<std::size_t>(w)] = ef.Level(w * kWindow, n);
        lr[static_cast<std::size_t>(w)] = er.Level(offset + w * kWindow, n);
    }
    if (lf.empty()) return missing;
    const auto peak = static_cast<std::size_t>(std::max_element(lf.begin(), lf.end()) - lf.begin());
    // How loud the recording came through at the file's loudest window: file 8000, recording 4000
    // gives 0.5, and every later expectation is scaled by it.
    const double scale = lf[peak] > 0 ? lr[peak] / lf[peak] : 0.0;
    std::ostringstream out;
    // Under a quarter at the loudest window, the sound as a whole was too quiet; only that window
    // is reported, and the window checks below are skipped.
    if (scale < 0.25) {
        out << "heard at " << std::lround(scale * 100) << "% of the file's level at its loudest (" << Covered(
                   static_cast<long>(peak) * kWindow, size) << ")";
        missing.text = out.str();
        cover(static_cast<long>(peak) * kWindow);
        return missing;
    }

    // The loud part, window by window.
    long lastLoud = -1, firstShort = -1, shortCount = 0;
    for (long w = 0; w < windows; ++w) {
        const auto i = static_cast<std::size_t>(w);
        // Only windows above 10% of the peak window's level are judged here.
        if (lf[i] <= 0.1 * lf[peak]) continue;
        lastLoud = w;
        // Short when under half the expected level: at scale 0.5 a window with file level 2000
        // needs 500 in the recording.
        if (lr[i] < 0.5 * scale * lf[i]) {
            if (firstShort < 0) firstShort = w;
            ++shortCount;
            cover(w * kWindow);
        }
    }
    if (shortCount > 0)
        out << shortCount << " of the file's 20 ms windows above 10% of its peak fall under half its level, from "
            << Ms(firstShort * kWindow) << " ms on (the last such window is at " << Ms(lastLoud * kWindow)
            << " ms of " << Ms(size) << " ms)";

    // Everything audible, the fading head and tail included. Windows run
    // from one that only just takes in the file's first samples to one that
    // only just takes in its last.
    const double audible = 0.01 * lf[peak];
    long first = 0, last = 0;
    bool any = false;
    // Starts run from -840, so the first window holds only the file's first 42 samples, and end at
    // the last step before the file's end; Level counts what lies outside the file as silence.
    for (long s = kStep - kWindow; s < size; s += kStep) {
        if (ef.Level(s, kWindow) <= audible) continue;
        if (!any) first = s;
        last = s;
        any = true;
    }
    // The steps, in order, go after the loud windows' spans, and are merged
    // into them at the end.
    const std::vector<std::pair<long, long>> loudSpans = std::move(spans);
    // The moved-from list is cleared, so the steps' spans start from an empty list and cover can
    // merge them in their own ascending order.
    spans.clear();
    long firstMissing = 0, lastMissing = 0, missingCount = 0;
    double worst = 1.0;
    for (long s = first; s <= last; s += kStep) {
        // A step is missing when the recording has under a quarter of the scaled file level; the
        // recording is read at offset + s, so a negative s reads it before the aligned start.
        const double want = scale * ef.Level(s, kWindow);
        const double got = er.Level(offset + s, kWindow);
        if (got >= 0.25 * want) continue;
        if (missingCount++ == 0) firstMissing = s;
        lastMissing = s;
        cover(s);
        worst = std::min(worst, want > 0 ? got / want : 0.0);
    }
    if (missingCount > 0) {
        if (shortCount > 0) out << "; ";
        out << "the sound is not all there: " << missingCount
            << " of its 20 ms windows (taken every ms) are under a quarter of its level, down to "
            << std::lround(worst * 100) << "%, the first over " << Covered(firstMissing, size) << " of it and the last over "
            << Covered(lastMissing, size) << " (it is above 1% of its peak from " << Ms(std::max(first, 0L)) << " to "
            << Ms(std::min(last + kWindow, size)) << " ms of " << Ms(size) << " ms)";
    }
    missing.text = out.str();
    // Both lists, sorted by start, are merged once more, as the loud windows and the steps
    // overlap.
    spans.insert(spans.end(), loudSpans.begin(), loudSpans.end());
    std::sort(spans.begin(), spans.end());
    std::vector<std::pair<long, long>> merged;
    for (const auto& span : spans) {
        if (!merged.empty() && span.first <= merged.back().second)
            merged.back().second = std::max(merged.back().second, span.second);
        else
            merged.push_back(span);
    }
    spans = std::move(merged);
    return missing;
}

}  // namespace testing_support
