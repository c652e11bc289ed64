# The configuration of the sanitizer build, shared by the sanitizer tests and
# the fuzzers so that both use one build: clang, AddressSanitizer and
# UndefinedBehaviorSanitizer, coverage for libFuzzer, -O1 with line tables.
KAVRO_SANITIZE_ARGS=(-DKAVRO_TESTS=ON -DKAVRO_SANITIZE=ON -DKAVRO_FUZZ=ON -DCMAKE_BUILD_TYPE=Release
  "-DCMAKE_C_FLAGS_RELEASE=-O1 -gline-tables-only" "-DCMAKE_CXX_FLAGS_RELEASE=-O1 -gline-tables-only")
