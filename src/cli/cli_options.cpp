/*
 * Turns the command line into a TOptions. Words are read left to right: flags set booleans, the
 * options in kValueOptions take the next word as their value, and bare words fill the command, the
 * input file and, for the commands that write a file, the output, in that order. Integer converts
 * a stored value only when asked, so a malformed number is reported by the command that reads it,
 * not while parsing. PrintUsage holds the text shown when the words are not understood.
 */
#include "cli_options.h"

#include <cerrno>
#include <cstdlib>
#include <set>

namespace velarin::cli {

namespace {
// These options take the following word as their value, and an option missing from this set is
// rejected as unknown. --format is listed too, but it is parsed into Format rather than kept in
// Values.
const std::set<std::string> kValueOptions = {"--at",     "--rows",   "--offset", "--index",  "--type",
                                             "--from",   "--format", "--stream", "--fourcc", "--window",
                                             "--report", "--only",   "--modules", "--overlay"};
}

bool TOptions::Integer(const std::string& Name, int64_t& Value) const {
  const auto it = Values.find(Name);
  // An absent option answers false without a message; only a malformed value prints one.
  if (it == Values.end()) return false;
  const std::string& text = it->second;
  errno = 0;
  char* end = nullptr;
  const long long parsed =
      std::strtoll(text.c_str(), &end, text.rfind("0x", 0) == 0 || text.rfind("0X", 0) == 0 ? 16 : 10);
  // An empty value, trailing characters such as "12k" or a bare "0x", and a value out of long long
  // range (ERANGE in errno) are refused. Errno is cleared first so that an older error cannot
  // count.
  if (text.empty() || end == nullptr || *end != '\0' || errno != 0) {
    std::fprintf(stderr, "velarin-cli: %s needs a number, not \"%s\"\n", Name.c_str(), text.c_str());
    return false;
  }
  Value = parsed;
  return true;
}

bool ParseOptions(int argc, char** argv, TOptions& Options) {
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    if (word == "--force") {
      Options.Force = true;
    } else if (word == "--verbose") {
      Options.Verbose = true;
    } else if (word == "--set") {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "velarin-cli: --set needs NAME=VALUE\n");
        return false;
      }
      // --set may repeat, and each NAME=VALUE is kept in order. A value option given twice keeps
      // only its last value in Values.
      Options.Sets.push_back(argv[++i]);
    } else if (kValueOptions.count(word)) {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "velarin-cli: %s needs a value\n", word.c_str());
        return false;
      }
      const std::string value = argv[++i];
      if (word == "--format") {
        if (!ParseFormat(value, Options.Format)) {
          std::fprintf(stderr, "velarin-cli: unknown format \"%s\" (text, csv or json)\n", value.c_str());
          return false;
        }
      } else {
        // The key drops the two leading dashes, so --at is stored as "at", the name Has and
        // Integer look it up by.
        Options.Values[word.substr(2)] = value;
      }
    } else if (word.rfind("--", 0) == 0) {
      std::fprintf(stderr, "velarin-cli: unknown option %s\n", word.c_str());
      return false;
    } else if (Options.Command.empty()) {
      Options.Command = word;
    } else if (Options.File.empty()) {
      Options.File = word;
    } else if (Options.Output.empty() &&
               (Options.Command == "remove" || Options.Command == "extract" || Options.Command == "demux" ||
                Options.Command == "decode" || Options.Command == "snapshot" || Options.Command == "edit")) {
      Options.Output = word;
    } else {
      std::fprintf(stderr, "velarin-cli: unexpected argument %s\n", word.c_str());
      return false;
    }
  }
  // The check comes after the loop, so options may come before, between or after the command and
  // the file.
  if (Options.Command.empty() || Options.File.empty()) {
    PrintUsage(stderr);
    return false;
  }
  return true;
}

void PrintUsage(std::FILE* Out) {
  std::fputs(
      "usage: velarin-cli COMMAND FILE [options]\n"
      "  summary FILE              probe result, NAL units by type, frames and GOPs\n"
      "  probe FILE                what the file is (container or H.264 elementary stream)\n"
      "  nals FILE                 every NAL unit: offset, length, start code, type, slice type\n"
      "  frames FILE               the frame list\n"
      "  gops FILE                 the GOP list\n"
      "  page FILE --at OFFSET --rows N   one page of the NAL list read at OFFSET\n"
      "  tree FILE (--offset 0xHEX | --index N)   the syntax tree of one unit; csv and json give\n"
      "                            depth,name,value,first_bit,bits a node (first_bit: offset * 8 + bit)\n"
      "  edit FILE (--offset 0xHEX | --index N) --set NAME=VALUE [--set NAME=VALUE ...] OUT\n"
      "                            a copy with element values of that unit changed (names as the tree\n"
      "                            shows them, name[i] for an array's); an edit that would change\n"
      "                            which elements are read is refused\n"
      "  find FILE --type T [--from OFFSET]   the first unit of type T at or after OFFSET\n"
      "  dump FILE                 the syntax trees of all units\n"
      "  remove --type sei|aud|non-idr|sps|pps IN OUT   a copy of IN without the units of that type\n"
      "                            (SPS and PPS: the first one stays)\n"
      "  extract FILE --offset 0xHEX OUT   the unit at that offset, written to OUT\n"
      "  demux FILE                the streams of a container (program, stream, media type)\n"
      "  demux FILE --stream N OUT the stream of row N (from 0) of that table, written to OUT\n"
      "  decode --fourcc bgra|yuy2 IN OUT   every picture of IN, in output order, as raw BGRA or YUY2 in OUT\n"
      "  snapshot FILE (--offset 0xHEX | --index N) OUT.bmp|OUT.png [--overlay LIST]   the picture of\n"
      "                            that unit's access unit; LIST (comma list) draws over it: grid, types,\n"
      "                            partitions, qp, bits, mv, fields\n"
      "  timeline FILE             one row per picture in decode order: order counts, display order,\n"
      "                            structure, slice QPs, decode and presentation times, and the order\n"
      "                            counts of the first slice's reference lists (refs: list 0|list 1),\n"
      "                            and its intra, inter, skipped and B_Direct_16x16 macroblocks with\n"
      "                            their average QP_Y\n"
      "  mbs FILE [--index N | --offset 0xHEX]   one row per macroblock of that slice, or of every\n"
      "                            slice: picture (decode order), slice in the picture, mb_addr, x, y,\n"
      "                            field, mb_type, sub_mb_types, qp (QP_Y), cbp, transform_8x8, bits;\n"
      "                            exit 1 when a slice's data do not read to their end\n"
      "  mvs FILE [--index N | --offset 0xHEX]   the motion vectors the decoder derived for the\n"
      "                            picture of that slice, or of every picture: one row per block and\n"
      "                            list: picture (decode order), list, x, y, w, h (luma samples),\n"
      "                            mv_x, mv_y (quarter samples), ref_idx (-1 where direct prediction\n"
      "                            derived it); exit 1 when a picture could not be decoded\n"
      "  hrd FILE                  the coded picture buffer of each HRD schedule (or one assumed from\n"
      "                            the level): arrival, removal, fullness, underflow and overflow\n"
      "  bitrate FILE [--window SECONDS]   bits/s over a sliding window (default 1 s) and per GOP,\n"
      "                            with the level's MaxBR and the HRD bit_rate\n"
      "  validate FILE [--report OUT.xml|csv|txt|html|pdf] [--only GROUPS] [--modules DIR]\n"
      "                            the validation modules' reports (module, type, message, stream); the\n"
      "                            report file's format follows its extension; --only runs the named check\n"
      "                            groups (comma list); modules come from the program's folder or DIR;\n"
      "                            exit 0 without errors, 1 with errors, 2 when it could not run\n"
      "                            or its rows or report could not be written\n"
      "options: --format text|csv|json (tables), --force (open a stream that fails the format test),\n"
      "         --verbose (the diagnostic log on standard error)\n",
      Out);
}

}  // namespace velarin::cli
