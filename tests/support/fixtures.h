// Test data: the public conformance streams (through $VELARIN_STREAMS) and
// streams generated at test time with x264 and ffmpeg, cached per build.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace velarin::test {

// The folder of public streams, or "" when it is not available.
std::string StreamsDir();
// Every file of one category ("avc", "mvc", "svc", "containers"), sorted.
std::vector<std::string> StreamFiles(const std::string& Category);

bool HaveProgram(const std::string& Name);
// Generates (once per build) an x264 stream of Frames frames of a test pattern
// with the given x264 options, the pattern passed through the ffmpeg video
// filters Filter when given; "" when x264 or ffmpeg is missing, and "" with
// a test failure when they are there but the command fails.
std::string X264Stream(const std::string& Name, const std::string& X264Options, int Frames = 30,
                       const std::string& Size = "320x240", const std::string& PixelFormat = "yuv420p",
                       const std::string& Filter = "");
// Wraps Source into a container with ffmpeg (-c copy); "" when Source is ""
// or ffmpeg is missing, and "" with a test failure when ffmpeg fails.
std::string Container(const std::string& Source, const std::string& Name, const std::string& FfmpegOptions = "");

// Runs "ffmpeg -v error -y ARGUMENTS OUT" once per build; "" when ffmpeg is
// missing, and "" with a test failure when the command fails.
std::string FfmpegFixture(const std::string& Name, const std::string& Arguments);

// Writes Bytes to a fresh file in the fixture folder and answers its path.
std::string WriteFixture(const std::string& Name, const std::vector<uint8_t>& Bytes);
std::vector<uint8_t> ReadWholeFile(const std::string& Path);
// An empty folder of its own (this process's) in the fixture folder; its path.
std::filesystem::path FreshFolder(const std::string& Name);
// Runs a shell command; answers its exit status and standard output.
int RunCommand(const std::string& Command, std::string* Output = nullptr);

}  // namespace velarin::test
