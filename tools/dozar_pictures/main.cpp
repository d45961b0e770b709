// dozar-pictures: makes the saver's picture folder from the user's photos.
#include <charconv>
#include <cstdio>
#include <random>
#include <string>
#include <string_view>

#include "tools/dozar_pictures/make_folder.h"
#include "tools/dozar_pictures/saver_folder.h"

namespace {

// Turns the command line into one RunOptions and hands it to MakePictureFolder, whose result
// becomes the exit code. The argument loop checks each value as it is read and stops at the first
// mistake with code 2, so a mistyped command starts no work. Screen size, shuffle seed and a
// missing source are settled after the loop, because they depend on what all the arguments said
// together. libvips is started last, just before the run.
const char kUsage[] =
    "usage: dozar-pictures SOURCE... [OPTIONS]\n"
    "Makes the saver's 44 pictures from photos (JPEG, PNG, WebP, HEIF, TIFF, GIF). A SOURCE\n"
    "is a file or a folder (searched through). The first 44 photos in the chosen order are\n"
    "used; fewer are shown in turn.\n"
    "options:\n"
    "  --to DIR                   where the pictures go (default: the saver's picture\n"
    "                             folder, BMP PATH in control.ini)\n"
    "  --screen WxH               the screen they fit (default: the display, else 640x480);\n"
    "                             a photo is never enlarged past twice its size\n"
    "  --colours 256|16           256 (at most 236 colours, 8-bit) or 16 (4-bit); default 256\n"
    "  --order name|date|shuffle[=SEED]\n"
    "                             file name (default), date taken (else the file's date),\n"
    "                             or a shuffle (SEED repeats one)\n"
    "  --force                    replace pictures there that dozar-pictures did not write\n"
    "  --no-dither                no dithering (flat colour areas, visible bands)\n"
    "  --jobs N                   photos converted at once (default: one per processor,\n"
    "                             at most 8)\n"
    "  --profile-dir DIR          where control.ini lives, as for dozar\n"
    "  --start-in DIR             the folder a relative picture folder is taken against\n"
    "  --help\n";

// Returns 2 so that callers can write "return UsageError(...)" and scripts can tell a wrong
// command line from a run that failed, which gives 1.
int UsageError(const std::string& message) {
  std::fprintf(stderr, "dozar-pictures: %s\n(try 'dozar-pictures --help')\n", message.c_str());
  return 2;
}

// Accepts the text only if from_chars consumes all of it and the value lies in lo..hi: "12x", ""
// and an overflowing number are refused. `out` may already hold the parsed value when the range
// check fails, so use it only after true.
bool Number(std::string_view s, long long lo, long long hi, long long& out) {
  if (s.empty()) return false;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc{} && p == s.data() + s.size() && out >= lo && out <= hi;
}

// Seeds need the full 64 bits, which long long in Number cannot hold. For an unsigned type
// from_chars takes no minus sign, so "-1" is refused instead of wrapping round.
bool UnsignedNumber(std::string_view s, std::uint64_t& out) {
  if (s.empty()) return false;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc{} && p == s.data() + s.size();
}

}  // namespace

int main(int argc, char** argv) {
  photos::RunOptions o;
  bool screenGiven = false, seedGiven = false, optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    // A single dash does not make an option: "-x.jpg" is a source. After a bare "--" even names
    // that begin with two dashes are sources.
    if (optionsEnded || !arg.starts_with("--")) {
      o.sources.emplace_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    std::string_view name = arg, value;
    bool hasValue = false;
    // Only the first '=' separates name from value, so "--order=shuffle=7" gives the value
    // "shuffle=7", the same as "--order shuffle=7".
    if (auto eq = arg.find('='); eq != std::string_view::npos) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
      hasValue = true;
    }
    const bool takesValue = name == "--to" || name == "--screen" || name == "--colours" || name == "--colors" ||
                            name == "--order" || name == "--jobs" || name == "--profile-dir" ||
                            name == "--start-in";
    if (takesValue && !hasValue) {
      if (i + 1 >= argc) return UsageError(std::string(name) + " needs a value");
      // The next argument is taken as it stands, even if it begins with "--"; the increment keeps
      // the loop from reading it again as an option or source.
      value = argv[++i];
    } else if (!takesValue && hasValue) {
      return UsageError(std::string(name) + " takes no value");
    }
    long long n = 0;
    if (name == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (name == "--to") {
      // An empty folder must be refused here, since MakePictureFolder reads an empty `to` as a
      // request for the saver's own folder.
      if (value.empty()) return UsageError("--to needs a folder");
      o.to = std::string(value);
    } else if (name == "--screen") {
      // Splits at the first 'x'. In "640x480x2" the second part is "480x2", which Number refuses
      // because it is not consumed whole.
      auto x = value.find('x');
      long long w = 0, h = 0;
      if (x == std::string_view::npos || !Number(value.substr(0, x), 1, 8192, w) ||
          !Number(value.substr(x + 1), 1, 8192, h))
        return UsageError("--screen must be WIDTHxHEIGHT, e.g. 640x480");
      o.convert.screenWidth = static_cast<int>(w);
      o.convert.screenHeight = static_cast<int>(h);
      screenGiven = true;
    } else if (name == "--colours" || name == "--colors") {
      if (value != "256" && value != "16") return UsageError("--colours must be 256 or 16");
      o.convert.colours = value == "16" ? 16 : 256;
    } else if (name == "--order") {
      if (value == "name") {
        o.order = photos::Order::kName;
      } else if (value == "date") {
        o.order = photos::Order::kDate;
      } else if (value == "shuffle") {
        o.order = photos::Order::kShuffle;
      } else if (value.starts_with("shuffle=")) {
        o.order = photos::Order::kShuffle;
        // The 8 is the length of "shuffle=". "shuffle=" with nothing after it is an error, not a
        // random seed.
        if (!UnsignedNumber(value.substr(8), o.seed)) return UsageError("--order=shuffle=SEED needs a number");
        seedGiven = true;
      } else {
        return UsageError("--order must be name, date or shuffle[=SEED]");
      }
    } else if (name == "--force") {
      o.force = true;
    } else if (name == "--no-dither") {
      o.convert.dither = false;
    } else if (name == "--jobs") {
      if (!Number(value, 1, 256, n)) return UsageError("--jobs must be a number from 1 to 256");
      o.jobs = static_cast<int>(n);
    } else if (name == "--profile-dir") {
      o.profileDir = std::string(value);
    } else if (name == "--start-in") {
      o.startIn = std::string(value);
    } else {
      return UsageError("unknown option " + std::string(name));
    }
  }
  if (o.sources.empty()) return UsageError("no SOURCE given: name photos or folders of photos");
  // DisplaySize is asked only when --screen was absent, so a given size wins. On failure both
  // sides are set, whatever the call left in them.
  if (!screenGiven && !photos::DisplaySize(o.convert.screenWidth, o.convert.screenHeight)) {
    o.convert.screenWidth = 640;
    o.convert.screenHeight = 480;
  }
  if (o.order == photos::Order::kShuffle && !seedGiven) {
    // Two draws fill the upper and lower 32 bits. The cast comes before the shift, because
    // shifting a 32-bit value by 32 is undefined.
    o.seed = (static_cast<std::uint64_t>(std::random_device{}()) << 32) ^ std::random_device{}();
    std::printf("shuffled with seed %llu (--order=shuffle=%llu repeats this order)\n",
                static_cast<unsigned long long>(o.seed), static_cast<unsigned long long>(o.seed));
  }
  std::string why;
  // Photos are converted side by side, each on one libvips thread: libvips' own
  // threads gain nothing on a JPEG decoded in sequence (measured: 2.2 s for 12 camera
  // photos with 1, 4 or 8 of them; 0.8 s with 8 photos at once).
  if (!photos::StartImageLibrary(argv[0], 1, why)) {
    std::fprintf(stderr, "dozar-pictures: cannot start libvips: %s\n", why.c_str());
    return 1;
  }
  return photos::MakePictureFolder(o, stdout, stderr);
}
