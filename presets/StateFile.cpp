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

        const auto size = data.getSize();
        const auto* bytes = static_cast<const juce::uint8*> (data.getData());
        const bool utf16 = size >= 2 && (juce::CharPointer_UTF16::isByteOrderMarkBigEndian (bytes)
                                          || juce::CharPointer_UTF16::isByteOrderMarkLittleEndian (bytes));

        // The framework's UTF-8 strings trust every lead byte: a broken or cut-off sequence would
        // carry the conversion past the end of the data. XML holds no zero bytes either.
        if (! utf16 && (std::memchr (bytes, 0, size) != nullptr
                        || ! juce::CharPointer_UTF8::isValidString (reinterpret_cast<const char*> (bytes), (int) size)))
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
