/*
 * Moves a file or folder to the desktop trash. On Linux and BSD it uses the freedesktop layout
 * under XDG_DATA_HOME/Trash or ~/.local/share/Trash: it first claims an exclusive
 * info/<name>.trashinfo entry, then renames the item into files/, and when the rename crosses file
 * systems it copies the item and then removes the original. moveToTrash takes a FileOperations for
 * its rename, copy and remove, and the one-argument form uses a default-constructed one. Other
 * platforms hand the move to the framework's own trash call.
 */
#include "ZephTrash.h"

#if JUCE_LINUX || JUCE_BSD
 #include <cerrno>
 #include <cstdio>
 #include <dirent.h>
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

        // An unset variable reads as empty, which is not absolute, and so falls to the default
        // location.
        if (juce::File::isAbsolutePath (dataHome))
            return juce::File (dataHome).getChildFile ("Trash");

        return juce::File ("~/.local/share/Trash");
    }

   #if JUCE_LINUX || JUCE_BSD
    namespace
    {
        bool isUnreservedByte (unsigned char c)
        {
            // The unreserved set plus '/', so separators stay readable; each other byte, including
            // each byte of a multi-byte UTF-8 character, becomes %XX.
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
            // An existing folder is accepted as it is; its mode is not changed.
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
            // lstat, so a dangling symbolic link still counts as taken.
            return ::lstat (f.getFullPathName().toRawUTF8(), &info) == 0;
        }

        // Claims info/<name>.trashinfo exclusively, so two processes never pick the same name.
        bool claimInfoFile (const juce::File& infoFile, const juce::String& content, bool& nameTaken)
        {
            nameTaken = false;
            // O_EXCL makes the open fail with EEXIST when the name exists, which is what makes the
            // claim exclusive.
            const int fd = ::open (infoFile.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL, 0600);

            if (fd < 0)
            {
                // Only EEXIST means "try another name"; any other failure ends the whole move.
                nameTaken = (errno == EEXIST);
                return false;
            }

            const auto* bytes = content.toRawUTF8();
            const auto length = (ssize_t) content.getNumBytesAsUTF8();
            // One write must take every byte, and fsync puts the entry on disk before the item is
            // moved.
            const bool ok = ::write (fd, bytes, (size_t) length) == length && ::fsync (fd) == 0;
            ::close (fd);

            // A failed entry is removed so it does not hold the name.
            if (! ok)
                infoFile.deleteFile();

            return ok;
        }

        bool copyRegularFile (const juce::File& item, const juce::File& destination, mode_t mode)
        {
            // O_NOFOLLOW fails the open if a link was swapped in since lstat, and O_NONBLOCK keeps
            // a swapped-in FIFO from blocking.
            const int in = ::open (item.getFullPathName().toRawUTF8(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);

            if (in < 0)
                return false;

            // O_EXCL never overwrites; the source's permission bits are given, subject to the
            // umask.
            const int out = ::open (destination.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode & 07777);
            bool ok = out >= 0;
            char buffer[65536];

            while (ok)
            {
                const auto got = ::read (in, buffer, sizeof (buffer));

                if (got < 0 && errno == EINTR)
                    continue;

                if (got <= 0)
                {
                    ok = got == 0;
                    break;
                }

                // Loops over partial writes; a write of zero bytes counts as failure and ends the
                // copy.
                for (ssize_t done = 0; ok && done < got;)
                {
                    const auto put = ::write (out, buffer + done, (size_t) (got - done));

                    if (put < 0 && errno == EINTR)
                        continue;

                    ok = put > 0;
                    done += ok ? put : 0;
                }
            }

            // Both fsync and close of the copy must succeed; the result of closing the source is
            // not counted.
            ok = ok && ::fsync (out) == 0;

            if (out >= 0 && ::close (out) != 0)
                ok = false;

            ::close (in);
            return ok;
        }

        bool copyItem (const juce::File& item, const juce::File& destination)
        {
            struct stat info;

            if (::lstat (item.getFullPathName().toRawUTF8(), &info) != 0)
                return false;

            // A link is recreated with the same target text, not followed; an empty target fails.
            if (S_ISLNK (info.st_mode))
            {
                const auto target = item.getNativeLinkedTarget();
                return target.isNotEmpty() && ::symlink (target.toRawUTF8(), destination.getFullPathName().toRawUTF8()) == 0;
            }

            if (S_ISREG (info.st_mode))
                return copyRegularFile (item, destination, info.st_mode);

            // A FIFO, a device or a socket has no content to copy.
            if (! S_ISDIR (info.st_mode))
                return false;

            // Created owner-only so the contents can be copied in; the source's mode is set at the
            // end.
            if (::mkdir (destination.getFullPathName().toRawUTF8(), 0700) != 0)
                return false;

            bool ok = true;

            if (auto* folder = ::opendir (item.getFullPathName().toRawUTF8()))
            {
                while (ok)
                {
                    // Reset because readdir returns null both at the end and on error, and only
                    // errno tells them apart.
                    errno = 0;
                    const auto* entry = ::readdir (folder);

                    if (entry == nullptr)
                    {
                        ok = errno == 0;
                        break;
                    }

                    const juce::String name (juce::CharPointer_UTF8 (entry->d_name));

                    // The first child that fails stops the copy; what was copied stays for the
                    // caller to remove.
                    if (name != "." && name != "..")
                        ok = copyItem (item.getChildFile (name), destination.getChildFile (name));
                }

                ::closedir (folder);
            }
            else
            {
                ok = false;
            }

            // The mode is set even after a failed copy; both must succeed.
            return ::chmod (destination.getFullPathName().toRawUTF8(), info.st_mode & 07777) == 0 && ok;
        }
    }

    bool FileOperations::rename (const juce::File& from, const juce::File& to, int& errorNumber)
    {
        // On failure errno is kept, so moveToTrash can tell a cross-device rename (EXDEV) from
        // others.
        if (std::rename (from.getFullPathName().toRawUTF8(), to.getFullPathName().toRawUTF8()) == 0)
            return true;

        errorNumber = errno;
        return false;
    }

    bool FileOperations::copy (const juce::File& item, const juce::File& destination)
    {
        return copyItem (item, destination);
    }

    bool moveToTrash (const juce::File& item, FileOperations& operations)
    {
        // Nothing at the path means nothing to move; a dangling link still counts and can be
        // trashed.
        if (! pathIsTaken (item))
            return false;

        const auto trash = getTrashFolder();
        const auto filesFolder = trash.getChildFile ("files");
        const auto infoFolder = trash.getChildFile ("info");

        if (! makePrivateFolder (trash) || ! makePrivateFolder (filesFolder) || ! makePrivateFolder (infoFolder))
            return false;

        // Path is the percent-encoded absolute path; DeletionDate is local time.
        const auto content = "[Trash Info]\nPath=" + encodePath (item.getFullPathName())
                           + "\nDeletionDate=" + juce::Time::getCurrentTime().formatted ("%Y-%m-%dT%H:%M:%S") + "\n";

        const auto stem = item.getFileNameWithoutExtension();
        const auto extension = item.getFileExtension();

        for (int attempt = 1; attempt < 10000; ++attempt)
        {
            // The first attempt keeps the name, later ones number it: "notes.txt" becomes
            // "notes.2.txt", then "notes.3.txt"; after 9999 attempts the move fails.
            const auto name = attempt == 1 ? item.getFileName()
                                           : stem + "." + juce::String (attempt) + extension;
            const auto infoFile = infoFolder.getChildFile (name + ".trashinfo");
            const auto destination = filesFolder.getChildFile (name);

            // The entry comes first, as the trash convention asks: whatever is in files/ then
            // always has one.
            bool nameTaken = false;

            if (! claimInfoFile (infoFile, content, nameTaken))
            {
                // Another entry owns this name, so the next number is tried.
                if (nameTaken)
                    continue;
                return false;
            }

            // A leftover without its info entry still owns the name.
            if (pathIsTaken (destination))
            {
                // The claimed entry is dropped so that only the leftover keeps this name.
                infoFile.deleteFile();
                continue;
            }

            int error = 0;

            if (operations.rename (item, destination, error))
                return true;

            // Any error other than crossing file systems removes the entry and leaves the item
            // where it was.
            if (error != EXDEV)
            {
                infoFile.deleteFile();
                return false;
            }

            // Another file system: copy, then remove the original. A copy that fails goes again
            // with its entry, and the original was never touched.
            if (! operations.copy (item, destination))
            {
                // A partial copy is removed; the entry is removed only when nothing remains at the
                // destination, so a leftover that cannot be removed keeps its entry.
                if (! pathIsTaken (destination) || operations.remove (destination))
                    infoFile.deleteFile();

                return false;
            }

            // The copy is whole and has its entry: when the original cannot be removed (or only
            // in part) the copy stays findable in the trash, and the caller hears of the failure.
            return operations.remove (item);
        }

        return false;
    }
   #else
    bool FileOperations::rename (const juce::File& from, const juce::File& to, int& errorNumber)
    {
        // No error number is given, so the generic moveToTrash never meets EXDEV and never copies.
        errorNumber = 0;
        return from.moveFileTo (to);
    }

    bool FileOperations::copy (const juce::File& item, const juce::File& destination)
    {
        return item.isDirectory() ? item.copyDirectoryTo (destination) : item.copyFileTo (destination);
    }

    bool moveToTrash (const juce::File& item, FileOperations&)
    {
        // The operations are not used here; the framework's own call does the whole move.
        return item.exists() && item.moveToTrash();
    }
   #endif

    bool FileOperations::remove (const juce::File& item)
    {
        // A link to a folder is deleted as a link, never recursively through it.
        return item.isDirectory() && ! item.isSymbolicLink() ? item.deleteRecursively (false)
                                                             : item.deleteFile();
    }

    bool moveToTrash (const juce::File& item)
    {
        // Default operations: the real rename, copy and remove above.
        FileOperations operations;
        return moveToTrash (item, operations);
    }
}
