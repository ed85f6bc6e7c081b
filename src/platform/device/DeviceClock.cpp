/*
 * Tells the time of day and turns instants and durations into text and back. The clock has two
 * states: it reads the system clock until a time is set, and from then on adds the engine's
 * elapsed unscaled time to that base. Formatting and parsing share the calendar helpers, which
 * count whole days from 1970-01-01. Both parsers move one index through the text and give nullopt
 * unless all of it is consumed.
 */
#include "platform/device/DeviceClock.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>

#include "platform/core/Engine.h"

namespace cl {

namespace {

// Days from 1970-01-01 to a civil date, and back (proleptic Gregorian calendar).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // January and February count as the last two months of the year before, so the leap day ends
    // the year. 1970-01-01 becomes year 1969 with doy 306, and the sum comes to 719468 - 719468 =
    // 0.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void civilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
    z += 719468;
    // Division truncates toward zero, so negative days are shifted first to land in the earlier
    // 400-year era and keep doe in 0..146096.
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2);
}

unsigned daysInMonth(std::int64_t y, unsigned m) {
    static const unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m == 2 && leap ? 29 : days[m - 1];
}

int machineOffsetMinutes(std::time_t t) {
    std::tm local{};
    if (!localtime_r(&t, &local)) return 0;
    // tm_gmtoff is in seconds east of UTC and belongs to this very instant, so summer time is
    // included.
    return static_cast<int>(local.tm_gmtoff / 60);
}

// Reads exactly n digits at text[i].
bool digits(std::string_view text, std::size_t& i, int n, int& out) {
    // The index moves only on success, but out may already hold part of a number after a failure.
    if (i + n > text.size()) return false;
    out = 0;
    for (int k = 0; k < n; ++k) {
        char c = text[i + k];
        if (c < '0' || c > '9') return false;
        out = out * 10 + (c - '0');
    }
    i += n;
    return true;
}

bool take(std::string_view text, std::size_t& i, char c) {
    if (i < text.size() && text[i] == c) {
        ++i;
        return true;
    }
    return false;
}

}  // namespace

std::string formatRoundTrip(const WallTime& t) {
    // Whole ticks of 100 ns in local time, so the seven decimals never round up to "60".
    double local = t.unixSeconds + t.offsetMinutes * 60.0;
    auto ticks = static_cast<std::int64_t>(std::llround(local * 1e7));
    // Rounds down, not toward zero, so times before 1970 keep a fraction in 0..9999999: tick -1
    // gives second -1 and fraction 9999999.
    std::int64_t secs = ticks >= 0 ? ticks / 10000000 : -((-ticks + 9999999) / 10000000);
    auto frac = static_cast<long>(ticks - secs * 10000000);
    std::int64_t days = secs >= 0 ? secs / 86400 : -((-secs + 86399) / 86400);
    auto sod = static_cast<long>(secs - days * 86400);
    std::int64_t y;
    unsigned m, d;
    civilFromDays(days, y, m, d);
    int off = t.offsetMinutes;
    // The sign is taken before the split, as -30 / 60 is 0 and would lose the minus of -00:30.
    char sign = off < 0 ? '-' : '+';
    off = std::abs(off);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04lld-%02u-%02uT%02ld:%02ld:%02ld.%07ld%c%02d:%02d", static_cast<long long>(y), m,
                  d, sod / 3600, sod / 60 % 60, sod % 60, frac, sign, off / 60, off % 60);
    return buf;
}

std::optional<WallTime> parseIso8601(std::string_view text, int localOffsetMinutes) {
    std::size_t i = 0;
    int y, mo, d, h, mi, s = 0;
    if (!digits(text, i, 4, y) || !take(text, i, '-') || !digits(text, i, 2, mo) || !take(text, i, '-') ||
        !digits(text, i, 2, d))
        return std::nullopt;
    if (!take(text, i, 'T') && !take(text, i, ' ')) return std::nullopt;
    if (!digits(text, i, 2, h) || !take(text, i, ':') || !digits(text, i, 2, mi)) return std::nullopt;
    double fraction = 0.0;
    if (take(text, i, ':')) {
        if (!digits(text, i, 2, s)) return std::nullopt;
        if (take(text, i, '.')) {
            double scale = 0.1;
            std::size_t first = i;
            while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
                fraction += (text[i] - '0') * scale;
                scale /= 10.0;
                ++i;
            }
            if (i == first) return std::nullopt;
        }
    }
    // The month must be checked before daysInMonth uses it as an array index. A leap second (60)
    // is refused.
    if (mo < 1 || mo > 12 || d < 1 || d > static_cast<int>(daysInMonth(y, mo)) || h > 23 || mi > 59 || s > 59)
        return std::nullopt;
    int offset = localOffsetMinutes;
    if (take(text, i, 'Z')) {
        offset = 0;
    } else if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        int sign = text[i] == '-' ? -1 : 1;
        ++i;
        int oh, om;
        if (!digits(text, i, 2, oh)) return std::nullopt;
        take(text, i, ':');
        if (!digits(text, i, 2, om) || oh > 14 || om > 59) return std::nullopt;
        offset = sign * (oh * 60 + om);
    }
    if (i != text.size()) return std::nullopt;
    // Local time minus the offset gives UTC: 09:00 at +01:00 is stored as 08:00 UTC, with offset
    // 60 kept beside it.
    double local = static_cast<double>(daysFromCivil(y, mo, d)) * 86400.0 + h * 3600.0 + mi * 60.0 + s + fraction;
    return WallTime{local - offset * 60.0, offset};
}

// Adds up pairs of number and unit, then applies the one leading sign to the sum: "-1h30m" is
// -(3600 + 1800) = -5400. Units may come in any order and may repeat.
std::optional<double> parseDuration(std::string_view text) {
    std::size_t i = 0;
    double sign = 1.0;
    if (take(text, i, '-')) sign = -1.0;
    else take(text, i, '+');
    if (i == text.size()) return std::nullopt;
    double total = 0.0;
    int parts = 0;
    while (i < text.size()) {
        std::size_t start = i;
        bool dot = false;
        while (i < text.size() && ((text[i] >= '0' && text[i] <= '9') || (text[i] == '.' && !dot))) {
            dot = dot || text[i] == '.';
            ++i;
        }
        std::string number(text.substr(start, i - start));
        if (number.empty() || number == ".") return std::nullopt;
        double value = std::strtod(number.c_str(), nullptr);  // digits and one dot only: no locale in play
        double unit = 1.0;
        if (i < text.size()) {
            switch (text[i]) {
                case 'd': unit = 86400.0; break;
                case 'h': unit = 3600.0; break;
                case 'm': unit = 60.0; break;
                case 's': unit = 1.0; break;
                default: return std::nullopt;
            }
            ++i;
        } else if (parts > 0) {
            return std::nullopt;  // "1h30": a bare number only stands alone
        }
        total += value * unit;
        ++parts;
    }
    // A long enough run of digits becomes infinity in strtod.
    if (!std::isfinite(total)) return std::nullopt;
    return sign * total;
}

// Without an engine this stays 0, so a set clock stands still until it is set or advanced again.
double DeviceClock::engineSeconds() const { return engine_ ? engine_->time().unscaledTime : 0.0; }

WallTime DeviceClock::now() const {
    // The offset stays the one given to set, while the machine branch below looks it up afresh on
    // each call.
    if (set_) return base_.plusSeconds(engineSeconds() - baseEngineSeconds_);
    auto since = std::chrono::system_clock::now().time_since_epoch();
    double unix = std::chrono::duration<double>(since).count();
    return {unix, machineOffsetMinutes(static_cast<std::time_t>(unix))};
}

void DeviceClock::set(const WallTime& t) {
    base_ = t;
    // Taken together with the base, so that now() starts from exactly t.
    baseEngineSeconds_ = engineSeconds();
    set_ = true;
}

// now() is read before set replaces the base, so repeated advances add up.
void DeviceClock::advance(double seconds) { set(now().plusSeconds(seconds)); }

DeviceClock& installDeviceClock(Engine& engine) { return engine.services().set(std::make_shared<DeviceClock>(&engine)); }

DeviceClock& deviceClock(Engine& engine) {
    if (DeviceClock* c = engine.services().find<DeviceClock>()) return *c;
    return installDeviceClock(engine);
}

}  // namespace cl
