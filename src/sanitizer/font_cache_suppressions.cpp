// Font caches that fontconfig and Pango keep for the life of the process (made
// by the first PDF report) are theirs, not leaks of ours; LeakSanitizer asks
// the program for such exceptions through this hook. Linked into the
// programs and the tests of sanitized builds only.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n"
         "leak:libpango-1.0.so\n"
         "leak:libpangoft2-1.0.so\n";
}
