#include "ZephTrash.h"

#if JUCE_LINUX || JUCE_BSD
 #include <cerrno>
 #include <cstdio>
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace ZephTrash
{
    juce::File getTrashFolder()
    {
        // A relative XDG_DATA_HOME is invalid and ignored.
        const auto dataHome = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});

        if (juce::File::isAbsolutePath (dataHome))
            return juce::File (dataHome).getChildFile ("Trash");

        return juce::File ("~/.local/share/Trash");
    }

   #if JUCE_LINUX || JUCE_BSD
    namespace
    {
        bool isUnreservedByte (unsigned char c)
        {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
                || c == '-' || c == '_' || c == '.' || c == '~' || c == '/';
        }

        // The Path key holds the absolute path, percent-encoded byte by byte.
        juce::String encodePath (const juce::String& path)
        {
            juce::String encoded;

            for (auto* p = path.toRawUTF8(); *p != 0; ++p)
            {
                const auto c = (unsigned char) *p;

                if (isUnreservedByte (c))
                    encoded += (char) c;
                else
                    encoded += "%" + juce::String::toHexString ((int) c).paddedLeft ('0', 2).toUpperCase();
            }

            return encoded;
        }

        bool makePrivateFolder (const juce::File& folder)
        {
            if (folder.isDirectory())
                return true;

            if (! folder.createDirectory().wasOk())
                return false;

            ::chmod (folder.getFullPathName().toRawUTF8(), 0700);
            return true;
        }

        bool pathIsTaken (const juce::File& f)
        {
            struct stat info;
            return ::lstat (f.getFullPathName().toRawUTF8(), &info) == 0;
        }

        // Claims info/<name>.trashinfo exclusively, so two processes never pick the same name.
        bool claimInfoFile (const juce::File& infoFile, const juce::String& content, bool& nameTaken)
        {
            nameTaken = false;
            const int fd = ::open (infoFile.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL, 0600);

            if (fd < 0)
            {
                nameTaken = (errno == EEXIST);
                return false;
            }

            const auto* bytes = content.toRawUTF8();
            const auto length = (ssize_t) content.getNumBytesAsUTF8();
            const bool ok = ::write (fd, bytes, (size_t) length) == length && ::fsync (fd) == 0;
            ::close (fd);

            if (! ok)
                infoFile.deleteFile();

            return ok;
        }

        // Another file system: copy into the trash, then remove the original.
        bool copyThenRemove (const juce::File& item, const juce::File& destination)
        {
            const bool copied = item.isDirectory() && ! item.isSymbolicLink()
                                    ? item.copyDirectoryTo (destination)
                                    : item.copyFileTo (destination);

            if (! copied)
            {
                destination.deleteRecursively (false);
                return false;
            }

            return item.isDirectory() && ! item.isSymbolicLink() ? item.deleteRecursively (false)
                                                                 : item.deleteFile();
        }
    }

    bool moveToTrash (const juce::File& item)
    {
        if (! pathIsTaken (item))
            return false;

        const auto trash = getTrashFolder();
        const auto filesFolder = trash.getChildFile ("files");
        const auto infoFolder = trash.getChildFile ("info");

        if (! makePrivateFolder (trash) || ! makePrivateFolder (filesFolder) || ! makePrivateFolder (infoFolder))
            return false;

        const auto content = "[Trash Info]\nPath=" + encodePath (item.getFullPathName())
                           + "\nDeletionDate=" + juce::Time::getCurrentTime().formatted ("%Y-%m-%dT%H:%M:%S") + "\n";

        const auto stem = item.getFileNameWithoutExtension();
        const auto extension = item.getFileExtension();

        for (int attempt = 1; attempt < 10000; ++attempt)
        {
            const auto name = attempt == 1 ? item.getFileName()
                                           : stem + "." + juce::String (attempt) + extension;
            const auto infoFile = infoFolder.getChildFile (name + ".trashinfo");
            const auto destination = filesFolder.getChildFile (name);

            bool nameTaken = false;

            if (! claimInfoFile (infoFile, content, nameTaken))
            {
                if (nameTaken)
                    continue;
                return false;
            }

            // A leftover without its info entry still owns the name.
            if (pathIsTaken (destination))
            {
                infoFile.deleteFile();
                continue;
            }

            if (std::rename (item.getFullPathName().toRawUTF8(), destination.getFullPathName().toRawUTF8()) == 0)
                return true;

            if (errno == EXDEV && copyThenRemove (item, destination))
                return true;

            infoFile.deleteFile();
            return false;
        }

        return false;
    }
   #else
    bool moveToTrash (const juce::File& item)
    {
        return item.exists() && item.moveToTrash();
    }
   #endif
}
