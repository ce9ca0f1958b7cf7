/*
 * Finds and builds test data: the public stream folder named by VELARIN_STREAMS, and fixtures
 * generated with ffmpeg and x264 in a cache folder. X264Stream, Container and FfmpegFixture each
 * build a shell command with an {out} placeholder and pass it to Generate. Generate runs the
 * command through RunCommand only when the target is missing or empty. WriteFixture and
 * FreshFolder create per-process names in the same folder.
 */
#include "fixtures.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace velarin::test {
namespace fs = std::filesystem;

namespace {
std::string FixtureDir() {
  const char* dir = std::getenv("VELARIN_FIXTURES");
  // Uses VELARIN_FIXTURES when it is set and non-empty, otherwise velarin-fixtures under the
  // temporary directory. The folder is created on each call.
  const std::string path = dir && *dir ? dir : (fs::temp_directory_path() / "velarin-fixtures").string();
  fs::create_directories(path);
  return path;
}

// Tests run in parallel processes: build into a private name, then rename.
// Callers check that the tools are on the PATH first, so a command that fails
// here is a fault the test reports, not a reason to skip it.
bool Generate(const std::string& Target, const std::string& CommandWithOut) {
  // An existing non-empty target is reused without running the command.
  if (fs::exists(Target) && fs::file_size(Target) > 0) return true;
  // The process id keeps parallel builds of the same fixture apart. The rename then makes the
  // finished file appear under its real name in one step.
  const std::string temp = Target + ".tmp" + std::to_string(::getpid());
  std::string command = CommandWithOut;
  const auto at = command.find("{out}");
  // Replaces the five characters of "{out}" with the quoted temporary path.
  command.replace(at, 5, "'" + temp + "'");
  std::string output;
  // The parentheses make 2>&1 cover the whole pipeline, so the tools' error text ends up in the
  // failure message.
  const int status = RunCommand("(" + command + ") 2>&1", &output);
  // A zero exit status with a missing or empty file is also a failure.
  if (status != 0 || !fs::exists(temp) || fs::file_size(temp) == 0) {
    ADD_FAILURE() << "the fixture command failed (exit status " << status << "): " << command << "\n" << output;
    fs::remove(temp);
    return false;
  }
  fs::rename(temp, Target);
  return true;
}
}  // namespace

std::string StreamsDir() {
  const char* dir = std::getenv("VELARIN_STREAMS");
  // Returns "" when the variable is unset or empty, or when it does not name a directory.
  if (dir == nullptr || !*dir || !fs::is_directory(dir)) return "";
  return dir;
}

std::vector<std::string> StreamFiles(const std::string& Category) {
  std::vector<std::string> files;
  const std::string root = StreamsDir();
  // A missing category gives an empty list. Only regular files are listed, sorted by full path.
  if (root.empty() || !fs::is_directory(fs::path(root) / Category)) return files;
  for (const auto& entry : fs::directory_iterator(fs::path(root) / Category))
    if (entry.is_regular_file()) files.push_back(entry.path().string());
  std::sort(files.begin(), files.end());
  return files;
}

// Relies on the shell's command -v, which succeeds only when the name resolves.
bool HaveProgram(const std::string& Name) { return RunCommand("command -v " + Name + " >/dev/null") == 0; }

std::string X264Stream(const std::string& Name, const std::string& X264Options, int Frames, const std::string& Size,
                       const std::string& PixelFormat, const std::string& Filter) {
  if (!HaveProgram("x264") || !HaveProgram("ffmpeg")) return "";
  const std::string target = FixtureDir() + "/" + Name;
  // ffmpeg writes 10-bit samples to y4m (x264 reads them) only with -strict -1.
  const std::string command = "ffmpeg -v error -f lavfi -i testsrc2=size=" + Size + ":rate=25 -frames:v " +
                              std::to_string(Frames) + (Filter.empty() ? "" : " -vf '" + Filter + "'") + " -pix_fmt " + PixelFormat +
                              " -strict -1 -f yuv4mpegpipe - | x264 --quiet --demuxer y4m " + X264Options +
                              " -o {out} -";
  return Generate(target, command) ? target : "";
}

std::string Container(const std::string& Source, const std::string& Name, const std::string& FfmpegOptions) {
  if (Source.empty() || !HaveProgram("ffmpeg")) return "";
  const std::string target = FixtureDir() + "/" + Name;
  // Takes the extension without its dot; for example, "clip.ts" gives "ts".
  const std::string ext = fs::path(Name).extension().string().substr(1);
  // Raw H.264 carries no timestamps; the transport-stream muxer insists on them.
  const std::string timestamps = ext == "ts" ? " -bsf:v setts=ts=N" : "";
  const std::string command = "ffmpeg -v error -y -fflags +genpts -r 25 -f h264 -i '" + Source + "' -c copy" +
                              timestamps + " " + FfmpegOptions + " -f " +
                              (ext == "mp4"   ? "mp4"
                               : ext == "ts"  ? "mpegts"
                               : ext == "mpg" ? "vob"
                                              : ext) +
                              " {out}";
  return Generate(target, command) ? target : "";
}

std::string FfmpegFixture(const std::string& Name, const std::string& Arguments) {
  if (!HaveProgram("ffmpeg")) return "";
  const std::string target = FixtureDir() + "/" + Name;
  return Generate(target, "ffmpeg -v error -y " + Arguments + " {out}") ? target : "";
}

std::string WriteFixture(const std::string& Name, const std::vector<uint8_t>& Bytes) {
  // The process id prefix gives each process its own file, and an earlier file of the same name is
  // truncated.
  const std::string path = FixtureDir() + "/" + std::to_string(::getpid()) + "-" + Name;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(Bytes.data()), static_cast<std::streamsize>(Bytes.size()));
  return path;
}

fs::path FreshFolder(const std::string& Name) {
  const fs::path folder = fs::path(FixtureDir()) / (std::to_string(::getpid()) + "-" + Name + ".d");
  // Removing and then recreating the folder guarantees it starts empty.
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

std::vector<uint8_t> ReadWholeFile(const std::string& Path) {
  std::ifstream in(Path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int RunCommand(const std::string& Command, std::string* Output) {
  FILE* pipe = ::popen(Command.c_str(), "r");
  if (pipe == nullptr) return -1;
  char buffer[65536];
  size_t got;
  // Reads standard output to the end before pclose, so the command never blocks on a full pipe.
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
    if (Output) Output->append(buffer, got);
  const int status = ::pclose(pipe);
  // Returns the exit status for a normal exit, and -1 when popen fails or the command ends by a
  // signal.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace velarin::test
