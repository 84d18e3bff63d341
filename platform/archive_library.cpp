/*
 * Loads libarchive while the program runs and offers its functions as one table of pointers. The
 * first call to archiveLibrary opens the library and looks up each name; later calls return the
 * same result. A caller gets either a complete table or null, so one null check before use is
 * enough.
 */
#include "platform/archive_library.h"

#include "platform/library_symbol.h"

namespace platform {

const ArchiveFunctions *archiveLibrary()
{
    // A local static is initialised once, and since C++11 other threads calling meanwhile wait for
    // it. A failure is kept as well: if the library is missing at the first call, the answer stays
    // null until the program restarts.
    static const ArchiveFunctions *api = []() -> const ArchiveFunctions * {
        void *lib = openLibrary(ArchiveLibraryName);
        if (!lib)
            return nullptr;
        // Static because its address is handed out after the lambda has returned. The pointers
        // refer into the loaded library, so the handle is deliberately left open here.
        static ArchiveFunctions a{};
        // The chain stops at the first name that is not found, leaving the later pointers null.
        // Each field takes the library's name without the "archive_" prefix, so read_new holds
        // archive_read_new. A function added to the table needs its own line here, or its pointer
        // stays null while the table still counts as complete.
        const bool ok = resolveSymbol(lib, a.entry_filetype, "archive_entry_filetype")
            && resolveSymbol(lib, a.entry_copy_pathname_w, "archive_entry_copy_pathname_w")
            && resolveSymbol(lib, a.entry_free, "archive_entry_free")
            && resolveSymbol(lib, a.entry_hardlink, "archive_entry_hardlink")
            && resolveSymbol(lib, a.entry_new, "archive_entry_new")
            && resolveSymbol(lib, a.entry_pathname, "archive_entry_pathname")
            && resolveSymbol(lib, a.entry_pathname_w, "archive_entry_pathname_w")
            && resolveSymbol(lib, a.entry_set_filetype, "archive_entry_set_filetype")
            && resolveSymbol(lib, a.entry_set_mtime, "archive_entry_set_mtime")
            && resolveSymbol(lib, a.entry_set_pathname, "archive_entry_set_pathname")
            && resolveSymbol(lib, a.entry_set_pathname_utf8, "archive_entry_set_pathname_utf8")
            && resolveSymbol(lib, a.entry_set_perm, "archive_entry_set_perm")
            && resolveSymbol(lib, a.entry_set_size, "archive_entry_set_size")
            && resolveSymbol(lib, a.entry_size, "archive_entry_size")
            && resolveSymbol(lib, a.entry_size_is_set, "archive_entry_size_is_set")
            && resolveSymbol(lib, a.entry_symlink, "archive_entry_symlink")
            && resolveSymbol(lib, a.error_string, "archive_error_string")
            && resolveSymbol(lib, a.read_data_block, "archive_read_data_block")
            && resolveSymbol(lib, a.read_free, "archive_read_free")
            && resolveSymbol(lib, a.read_new, "archive_read_new")
            && resolveSymbol(lib, a.read_next_header, "archive_read_next_header")
            && resolveSymbol(lib, a.read_open_filename, "archive_read_open_filename")
            && resolveSymbol(lib, a.read_open_filename_w, "archive_read_open_filename_w")
            && resolveSymbol(lib, a.read_support_filter_none, "archive_read_support_filter_none")
            && resolveSymbol(lib, a.read_support_format_zip, "archive_read_support_format_zip")
            && resolveSymbol(lib, a.write_close, "archive_write_close")
            && resolveSymbol(lib, a.write_data, "archive_write_data")
            && resolveSymbol(lib, a.write_data_block, "archive_write_data_block")
            && resolveSymbol(lib, a.write_disk_new, "archive_write_disk_new")
            && resolveSymbol(lib, a.write_disk_set_options, "archive_write_disk_set_options")
            && resolveSymbol(lib, a.write_finish_entry, "archive_write_finish_entry")
            && resolveSymbol(lib, a.write_free, "archive_write_free")
            && resolveSymbol(lib, a.write_header, "archive_write_header")
            && resolveSymbol(lib, a.write_new, "archive_write_new")
            && resolveSymbol(lib, a.write_open2, "archive_write_open2")
            && resolveSymbol(lib, a.write_set_bytes_in_last_block, "archive_write_set_bytes_in_last_block")
            && resolveSymbol(lib, a.write_set_format_zip, "archive_write_set_format_zip")
            && resolveSymbol(lib, a.write_set_options, "archive_write_set_options")
            && resolveSymbol(lib, a.write_zip_set_compression_deflate, "archive_write_zip_set_compression_deflate");
        // A partly filled table is never given out; one missing symbol counts the same as a
        // missing library.
        return ok ? &a : nullptr;
    }();
    return api;
}

} // namespace platform
