/*
 * Reduces rendered signals to fingerprints, writes them as text, reads that text back and compares
 * fresh fingerprints with stored ones. makeFingerprint takes each signal's per-window band
 * energies from bandEnergies, its samples at the positions samplePositions picks, and the render's
 * per-window values. toText prints energies in dB and other numbers to seven significant digits,
 * and parseFingerprints turns dB back into energy, so both sides compare in the same units.
 * compareFingerprints matches renders by name and rows by label, allowing a relative error of
 * fingerprintTolerance above a floor scaled from each row's largest stored number.
 */
#include "support/Fingerprint.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <numbers>
#include <sstream>

namespace tarvel::test
{
namespace
{
constexpr int numBands = 3;
// Indexed in the same order as the bands array built in bandEnergies.
const char* const bandNames[numBands] = { "below 300 Hz", "300 Hz-3 kHz", "above 3 kHz" };

// Stored exactly: four spread positions (away from block edges) and the render's own.
std::vector<int> samplePositions (const Render& render, int length)
{
    std::vector<int> positions;
    for (const double f : { 0.11, 0.37, 0.63, 0.89 })
        positions.push_back ((int) (f * length) + 7);
    for (const int p : render.extraPositions)
        positions.push_back (p);
    // Positions outside the render are dropped, so a short render yields fewer samples; sorting
    // and removing duplicates leaves one ascending entry per position even when an extra position
    // repeats a default one.
    positions.erase (std::remove_if (positions.begin(), positions.end(), [length] (int p) { return p < 0 || p >= length; }),
                     positions.end());
    std::sort (positions.begin(), positions.end());
    positions.erase (std::unique (positions.begin(), positions.end()), positions.end());
    return positions;
}

// snprintf truncates any output longer than 39 characters to fit the buffer.
std::string format (const char* pattern, double v)
{
    char text[40];
    std::snprintf (text, sizeof (text), pattern, v);
    return text;
}

// Windows are numbered from 1 and shown as equal shares of the duration: 48000 samples at 48000 Hz
// in 5 windows makes window 2 of 5 span 0.200-0.400 s.
std::string windowText (const Fingerprint& f, int w)
{
    const double seconds = f.length / f.sampleRate;
    char text[96];
    std::snprintf (text, sizeof (text), "window %d of %d (%.3f-%.3f s)", w + 1, f.windows, seconds * w / f.windows,
                   seconds * (w + 1) / f.windows);
    return text;
}

bool startsWith (const std::string& s, const char* prefix)
{
    // rfind starting at position 0 can only match at the very start.
    return s.rfind (prefix, 0) == 0;
}

// Energies are stored in dB, 0 as -400 dB.
double toDecibels (double energy)
{
    // The 1e-40 cut sends zero and vanishingly small energies to the -400 dB sentinel instead of
    // taking log10 of zero.
    return energy > 1e-40 ? 10.0 * std::log10 (energy) : -400.0;
}

double fromDecibels (double db)
{
    // Anything at or below the sentinel reads back as exactly zero, so a silent band stored as
    // -400 dB compares as zero energy.
    return db <= -400.0 ? 0.0 : std::pow (10.0, db / 10.0);
}
} // namespace

std::vector<double> bandEnergies (const std::vector<float>& x, double sampleRate, int windows)
{
    std::vector<double> energies ((size_t) (windows * numBands), 0.0);
    const int n = (int) x.size();
    if (n == 0 || windows < 1)
        return energies;
    // One-pole feedback coefficients exp(-2πfc/fs) for cutoffs of 300 Hz and 3 kHz.
    const double c300 = std::exp (-2.0 * std::numbers::pi * 300.0 / sampleRate);
    const double c3k = std::exp (-2.0 * std::numbers::pi * 3000.0 / sampleRate);
    // The filter state carries across window boundaries, so each window continues the previous
    // one's filtering.
    double low = 0.0, lowMid = 0.0;
    int w = 0, start = 0, end = n / windows;
    for (int i = 0; i < n; ++i)
    {
        const double v = x[(size_t) i];
        low = (1.0 - c300) * v + c300 * low;
        lowMid = (1.0 - c3k) * v + c3k * lowMid;
        // Subtracting the two low-passed copies splits v into three bands that sum back to v.
        const double bands[numBands] = { low, lowMid - low, v - lowMid };
        for (int b = 0; b < numBands; ++b)
            energies[(size_t) (w * numBands + b)] += bands[b] * bands[b];
        if (i + 1 == end)
        {
            for (int b = 0; b < numBands; ++b)
                energies[(size_t) (w * numBands + b)] /= std::max (end - start, 1);
            ++w;
            start = end;
            // The next end is computed in 64-bit arithmetic to avoid overflow of n times the
            // window number; n = 10 with 3 windows gives ends 3, 6 and 10.
            end = (int) ((long long) n * (w + 1) / windows);
        }
    }
    return energies;
}

Fingerprint makeFingerprint (const Render& render)
{
    Fingerprint f;
    f.name = render.name;
    f.sampleRate = render.sampleRate;
    f.windows = render.windows;
    // The length and the sample positions come from the first signal; the size check below lets a
    // shorter signal simply keep fewer sample points.
    f.length = render.signals.empty() ? 0 : (int) render.signals.front().samples.size();
    const auto positions = samplePositions (render, f.length);
    for (const auto& s : render.signals)
    {
        // Energy and value rows carry no positions, which is how toText and compareFingerprints
        // tell sample rows from the others.
        f.rows.push_back ({ "energy " + s.label, {}, bandEnergies (s.samples, render.sampleRate, render.windows) });
        FingerprintRow row { "samples " + s.label, {}, {} };
        for (const int p : positions)
            if (p < (int) s.samples.size())
            {
                row.positions.push_back (p);
                row.numbers.push_back (s.samples[(size_t) p]);
            }
        f.rows.push_back (row);
    }
    for (const auto& v : render.values)
        f.rows.push_back ({ "value " + v.label, {}, v.perWindow });
    return f;
}

std::string toText (const std::vector<Fingerprint>& fingerprints)
{
    std::string text;
    for (const auto& f : fingerprints)
    {
        text += "render " + f.name + "\n";
        text += "  rate " + format ("%.0f", f.sampleRate) + " length " + std::to_string (f.length) + " windows "
              + std::to_string (f.windows) + "\n";
        for (const auto& row : f.rows)
        {
            text += "  " + row.label + ":";
            // Sample rows print as position=value; energies go out to 1e-5 dB and other numbers to
            // seven significant digits, so a parsed file is only that precise.
            const bool energy = startsWith (row.label, "energy ");
            for (size_t i = 0; i < row.numbers.size(); ++i)
            {
                text += " ";
                if (! row.positions.empty())
                    text += std::to_string (row.positions[i]) + "=";
                text += energy ? format ("%.5f", toDecibels (row.numbers[i])) : format ("%.7g", row.numbers[i]);
            }
            text += "\n";
        }
    }
    return text;
}

bool parseFingerprints (const std::string& text, std::vector<Fingerprint>& out, std::string& error)
{
    // out is cleared first, so after a failure it holds the fingerprints read before the bad line.
    out.clear();
    std::istringstream lines (text);
    std::string line;
    int lineNumber = 0;
    auto fail = [&] (const std::string& why) {
        error = "line " + std::to_string (lineNumber) + ": " + why;
        return false;
    };
    while (std::getline (lines, line))
    {
        ++lineNumber;
        // Blank lines and lines beginning with # are skipped, so a stored file can carry comments.
        if (line.empty() || line[0] == '#')
            continue;
        if (startsWith (line, "render "))
        {
            out.push_back ({});
            out.back().name = line.substr (7);
            continue;
        }
        if (out.empty())
            return fail ("a row before the first render");
        auto& f = out.back();
        const auto body = line.substr (line.find_first_not_of (' '));
        if (startsWith (body, "rate "))
        {
            char words[3][16];
            double rate = 0.0;
            int length = 0, windows = 0;
            // The three words are only skipped, up to 15 characters each; requiring six
            // conversions makes all three numbers mandatory.
            if (std::sscanf (body.c_str(), "%15s %lf %15s %d %15s %d", words[0], &rate, words[1], &length, words[2], &windows) != 6)
                return fail ("unreadable rate, length and windows");
            f.sampleRate = rate;
            f.length = length;
            f.windows = windows;
            continue;
        }
        const auto colon = body.find (':');
        if (colon == std::string::npos)
            return fail ("a row without a label");
        FingerprintRow row { body.substr (0, colon), {}, {} };
        std::istringstream numbers (body.substr (colon + 1));
        std::string token;
        while (numbers >> token)
        {
            const auto equals = token.find ('=');
            char* end = nullptr;
            if (equals != std::string::npos)
                row.positions.push_back (std::atoi (token.substr (0, equals).c_str()));
            const std::string number = equals == std::string::npos ? token : token.substr (equals + 1);
            const double value = std::strtod (number.c_str(), &end);
            // Only a token with no readable number fails; characters after a number are accepted.
            if (end == number.c_str())
                return fail ("unreadable number \"" + token + "\"");
            // Energies were written in dB, so they are turned back into mean-square energy here.
            row.numbers.push_back (startsWith (row.label, "energy ") ? fromDecibels (value) : value);
        }
        f.rows.push_back (std::move (row));
    }
    return true;
}

std::vector<std::string> compareFingerprints (const std::vector<Fingerprint>& fresh, const std::vector<Fingerprint>& stored)
{
    std::vector<std::string> differences;
    std::map<std::string, const Fingerprint*> freshByName;
    for (const auto& f : fresh)
        freshByName[f.name] = &f;
    std::map<std::string, bool> storedNames;
    for (const auto& s : stored)
    {
        storedNames[s.name] = true;
        const auto it = freshByName.find (s.name);
        if (it == freshByName.end())
        {
            differences.push_back ("render '" + s.name + "' is stored but no longer rendered");
            continue;
        }
        const auto& f = *it->second;
        const std::string where = "render '" + s.name + "'";
        // A header mismatch is reported once and the render's rows are skipped.
        if (f.sampleRate != s.sampleRate || f.length != s.length || f.windows != s.windows)
        {
            differences.push_back (where + ": rate, length or window count differ from the stored ones");
            continue;
        }
        // At most four differences per render are listed; the rest are counted and summarised
        // after its rows.
        int reported = 0, more = 0;
        auto report = [&] (const std::string& message) {
            if (reported < 4)
            {
                differences.push_back (message);
                ++reported;
            }
            else
                ++more;
        };
        // Values first: a detector's state or a list of intervals says most about a difference.
        std::vector<const FingerprintRow*> rows;
        for (const auto& row : s.rows)
            if (startsWith (row.label, "value "))
                rows.push_back (&row);
        for (const auto& row : s.rows)
            if (! startsWith (row.label, "value "))
                rows.push_back (&row);
        for (const auto* row : rows)
        {
            const auto& storedRow = *row;
            const auto match = std::find_if (f.rows.begin(), f.rows.end(),
                                             [&] (const FingerprintRow& r) { return r.label == storedRow.label; });
            // A stored row needs a fresh row of the same label, the same number count and the same
            // sample positions.
            if (match == f.rows.end() || match->numbers.size() != storedRow.numbers.size()
                || match->positions != storedRow.positions)
            {
                report (where + ": row '" + storedRow.label + "' is missing or of another shape");
                continue;
            }
            const bool energy = startsWith (storedRow.label, "energy ");
            const bool samples = ! storedRow.positions.empty();
            const size_t groups = energy ? (size_t) numBands : 1;
            std::vector<double> scale (groups, 0.0);
            for (size_t i = 0; i < storedRow.numbers.size(); ++i)
                scale[i % groups] = std::max (scale[i % groups], std::abs (storedRow.numbers[i]));
            for (size_t i = 0; i < storedRow.numbers.size(); ++i)
            {
                const double ref = storedRow.numbers[i], got = match->numbers[i];
                // For an energy row whose loudest window in a band is 1.0, a window at 1e-6 is
                // judged against the 1e-3 floor and may differ by 4e-9; sample rows use a floor
                // ten times higher.
                const double floor = (energy ? 1e-3 : samples ? 1e-2 : 1e-3) * scale[i % groups];
                const double tolerance = fingerprintTolerance * std::max ({ std::abs (ref), floor, 1e-12 });
                // A NaN or infinite fresh value fails this test and is always reported.
                if (std::isfinite (got) && std::abs (got - ref) <= tolerance)
                    continue;
                std::string what;
                if (energy)
                    what = windowText (s, (int) (i / numBands)) + ", " + bandNames[i % numBands];
                else if (samples)
                    what = "sample " + std::to_string (storedRow.positions[i]) + " ("
                         + format ("%.4f", storedRow.positions[i] / s.sampleRate) + " s)";
                else
                    what = "at the end of " + windowText (s, (int) i);
                // The smaller 1e-30 guard only keeps the relative difference from dividing by
                // zero.
                const double relative = std::abs (got - ref) / std::max ({ std::abs (ref), floor, 1e-30 });
                const std::string gotText = energy ? format ("%.5f dB", toDecibels (got)) : format ("%.7g", got);
                const std::string refText = energy ? format ("%.5f dB", toDecibels (ref)) : format ("%.7g", ref);
                report (where + ": " + storedRow.label + ", " + what + ": " + gotText + " where " + refText
                        + " is stored (difference " + format ("%.2e", relative) + " of it)");
            }
        }
        if (more > 0)
            differences.push_back (where + ": and " + std::to_string (more) + " more differences");
    }
    // Fresh renders with no stored counterpart are reported after all stored renders.
    for (const auto& f : fresh)
        if (storedNames.count (f.name) == 0)
            differences.push_back ("render '" + f.name + "' is rendered but not stored (rewrite the fingerprints)");
    return differences;
}

bool readTextFile (const std::string& path, std::string& text)
{
    // Binary mode hands the bytes over without line-ending translation.
    std::ifstream in (path, std::ios::binary);
    if (! in)
        return false;
    std::ostringstream s;
    s << in.rdbuf();
    text = s.str();
    return true;
}

bool writeTextFile (const std::string& path, const std::string& text)
{
    std::ofstream out (path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    // Success is judged after close, so a failed final flush also returns false.
    return ! out.fail();
}
} // namespace tarvel::test
