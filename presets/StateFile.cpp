#include "StateFile.h"

#include "processor/ParameterStateXml.h"

#include <cstring>

#if ! JUCE_WINDOWS
 #include <sys/stat.h>
#endif

namespace
{
    bool isRegularFile (const juce::File& file)
    {
       #if JUCE_WINDOWS
        return file.existsAsFile();
       #else
        struct stat info;
        return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
       #endif
    }

    // UTF-16 text after its byte order mark, as UTF-8 text; empty when it is no well-formed UTF-16:
    // an odd number of bytes, a zero unit (XML holds none) or a surrogate without its partner. The
    // framework's own conversion takes each surrogate as a character of its own, which the state's
    // UTF-8 strings cannot hold.
    juce::String textFromUtf16 (const juce::uint8* bytes, size_t size, bool bigEndian)
    {
        if (size % 2 != 0)
            return {};

        juce::MemoryOutputStream out (size * 2);
        const auto unitAt = [&] (size_t i)
        {
            return bigEndian ? (juce::uint32) ((bytes[i] << 8) | bytes[i + 1])
                             : (juce::uint32) ((bytes[i + 1] << 8) | bytes[i]);
        };

        for (size_t i = 2; i < size; i += 2)
        {
            auto c = unitAt (i);

            if (c == 0 || (c >= 0xdc00 && c <= 0xdfff))
                return {};

            if (c >= 0xd800 && c <= 0xdbff)
            {
                const auto low = i + 2 < size ? unitAt (i + 2) : 0u;
                if (low < 0xdc00 || low > 0xdfff)
                    return {};

                c = 0x10000 + ((c - 0xd800) << 10) + (low - 0xdc00);
                i += 2;
            }

            char encoded[4];
            juce::CharPointer_UTF8 (encoded).write ((juce::juce_wchar) c);
            out.write (encoded, juce::CharPointer_UTF8::getBytesRequiredFor ((juce::juce_wchar) c));
        }

        return juce::String::fromUTF8 (static_cast<const char*> (out.getData()), (int) out.getDataSize());
    }

    juce::File temporaryFileFor (const juce::File& target)
    {
        const auto name = "." + target.getFileName() + "_temp"
                          + juce::String::toHexString (juce::Random::getSystemRandom().nextInt());
        return target.getParentDirectory().getNonexistentChildFile (name, {}, false);
    }
}

namespace StateFile
{
    std::unique_ptr<juce::XmlElement> read (const juce::File& file)
    {
        constexpr juce::int64 maximumBytes = ParameterStateXml::maximumBytes;

        if (file.getFullPathName().isEmpty() || ! isRegularFile (file) || file.getSize() > maximumBytes)
            return {};

        juce::FileInputStream in (file);
        if (! in.openedOk())
            return {};

        // One byte past the limit tells a file that grew since its size was taken.
        juce::MemoryBlock data;
        const auto bytesRead = in.readIntoMemoryBlock (data, (ssize_t) maximumBytes + 1);

        if (in.getStatus().failed() || (juce::int64) bytesRead > maximumBytes)
            return {};

        // An empty file holds no document (and an empty block holds no data to search).
        const auto size = data.getSize();
        if (size == 0)
            return {};

        const auto* bytes = static_cast<const juce::uint8*> (data.getData());

        if (size >= 2 && (juce::CharPointer_UTF16::isByteOrderMarkBigEndian (bytes)
                          || juce::CharPointer_UTF16::isByteOrderMarkLittleEndian (bytes)))
            return ParameterStateXml::parse (textFromUtf16 (bytes, size, juce::CharPointer_UTF16::isByteOrderMarkBigEndian (bytes)));

        // The framework's UTF-8 strings trust every lead byte: a broken or cut-off sequence would
        // carry the conversion past the end of the data. XML holds no zero bytes either.
        if (std::memchr (bytes, 0, size) != nullptr || ! ParameterStateXml::isWellFormedUtf8 (reinterpret_cast<const char*> (bytes), size))
            return {};

        return ParameterStateXml::parse (juce::String::createStringFromData (bytes, (int) size));
    }

    bool write (const juce::XmlElement& xml, const juce::File& target)
    {
        // Checked first: the framework's move would remove an empty folder standing in the target's place.
        if (target.getFullPathName().isEmpty() || target.isDirectory())
            return false;

        const auto text = ParameterStateXml::fileText (xml);
        if (text.getSize() > (size_t) ParameterStateXml::maximumBytes)
            return false;

        juce::TemporaryFile temporary (target, temporaryFileFor (target));
        const auto& temporaryFile = temporary.getFile();
        bool written = false;

        {
            juce::FileOutputStream out (temporaryFile);

            if (! out.openedOk())
                return false;

            out.write (text.getData(), text.getSize());
            out.flush();
            written = ! out.getStatus().failed();
        }

        // The stream reports no error for a short write (a full disk, a file size limit), so the
        // size is compared as well: a truncated state must never replace a good one.
        written = written && temporaryFile.getSize() == (juce::int64) text.getSize();

        // The temporary file's destructor deletes whatever is left of it.
        return written && temporary.overwriteTargetFileWithTemporary();
    }
}
