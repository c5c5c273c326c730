#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

// Replays inputs through a fuzz target without libFuzzer, so any compiler builds it and the tests
// run it under the sanitizers: each argument is a file or a folder of files (taken in name order).
// Every input is copied into an allocation of exactly its size, so a read past it is an error.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

int main (int argc, char** argv)
{
    namespace fs = std::filesystem;
    std::vector<fs::path> inputs;

    for (int i = 1; i < argc; ++i)
    {
        if (fs::is_directory (argv[i]))
        {
            for (const auto& entry : fs::directory_iterator (argv[i]))
                if (entry.is_regular_file())
                    inputs.push_back (entry.path());
        }
        else
        {
            inputs.emplace_back (argv[i]);
        }
    }

    std::sort (inputs.begin(), inputs.end());

    if (inputs.empty())
    {
        std::fprintf (stderr, "usage: %s file-or-folder...\n", argv[0]);
        return 2;
    }

    size_t totalBytes = 0;
    for (const auto& path : inputs)
    {
        std::ifstream in (path, std::ios::binary);
        if (! in)
        {
            std::fprintf (stderr, "cannot read %s\n", path.c_str());
            return 1;
        }
        const std::string bytes ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());

        std::unique_ptr<uint8_t[]> exact (new uint8_t[std::max<size_t> (bytes.size(), 1)]);
        std::memcpy (exact.get(), bytes.data(), bytes.size());
        std::fprintf (stderr, "%s (%zu bytes)\n", path.filename().c_str(), bytes.size());
        LLVMFuzzerTestOneInput (exact.get(), bytes.size());
        totalBytes += bytes.size();
    }

    std::printf ("replayed %zu inputs, %zu bytes\n", inputs.size(), totalBytes);
    return 0;
}
