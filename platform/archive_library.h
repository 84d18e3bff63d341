#pragma once
// libarchive, loaded at run time: a set in one file is written and read
// through it.
//
// The library, with what it brings (libxml2, nettle, the compressors), is
// opened the first time a set is exported or imported, so that a start
// that does neither never loads it; it stays loaded for the rest of the
// run.

// Only libarchive's declarations and types; nothing links against it.
#include <archive.h>
#include <archive_entry.h>

namespace platform {

// The libarchive functions the program calls.
struct ArchiveFunctions {
    decltype(&::archive_entry_filetype) entry_filetype;
    decltype(&::archive_entry_copy_pathname_w) entry_copy_pathname_w;
    decltype(&::archive_entry_free) entry_free;
    decltype(&::archive_entry_hardlink) entry_hardlink;
    decltype(&::archive_entry_new) entry_new;
    decltype(&::archive_entry_pathname) entry_pathname;
    decltype(&::archive_entry_pathname_w) entry_pathname_w;
    decltype(&::archive_entry_set_filetype) entry_set_filetype;
    decltype(&::archive_entry_set_mtime) entry_set_mtime;
    decltype(&::archive_entry_set_pathname) entry_set_pathname;
    decltype(&::archive_entry_set_pathname_utf8) entry_set_pathname_utf8;
    decltype(&::archive_entry_set_perm) entry_set_perm;
    decltype(&::archive_entry_set_size) entry_set_size;
    decltype(&::archive_entry_size) entry_size;
    decltype(&::archive_entry_size_is_set) entry_size_is_set;
    decltype(&::archive_entry_symlink) entry_symlink;
    decltype(&::archive_error_string) error_string;
    decltype(&::archive_read_data_block) read_data_block;
    decltype(&::archive_read_free) read_free;
    decltype(&::archive_read_new) read_new;
    decltype(&::archive_read_next_header) read_next_header;
    decltype(&::archive_read_open_filename) read_open_filename;
    decltype(&::archive_read_open_filename_w) read_open_filename_w;
    decltype(&::archive_read_support_filter_none) read_support_filter_none;
    decltype(&::archive_read_support_format_zip) read_support_format_zip;
    decltype(&::archive_write_close) write_close;
    decltype(&::archive_write_data) write_data;
    decltype(&::archive_write_data_block) write_data_block;
    decltype(&::archive_write_disk_new) write_disk_new;
    decltype(&::archive_write_disk_set_options) write_disk_set_options;
    decltype(&::archive_write_finish_entry) write_finish_entry;
    decltype(&::archive_write_free) write_free;
    decltype(&::archive_write_header) write_header;
    decltype(&::archive_write_new) write_new;
    decltype(&::archive_write_open2) write_open2;
    decltype(&::archive_write_set_bytes_in_last_block) write_set_bytes_in_last_block;
    decltype(&::archive_write_set_format_zip) write_set_format_zip;
    decltype(&::archive_write_set_options) write_set_options;
    decltype(&::archive_write_zip_set_compression_deflate) write_zip_set_compression_deflate;
};

// The loaded library's functions; nullptr when libarchive cannot be loaded
// or lacks one of them, and then no set file can be written or read.
// Loads it on the first call, from whichever thread comes first.
const ArchiveFunctions *archiveLibrary();

} // namespace platform
