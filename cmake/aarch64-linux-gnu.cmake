# Cross build for 64-bit ARM Linux with Debian's cross compiler
# (g++-aarch64-linux-gnu) and the arm64 libraries of multiarch
# (libncurses-dev:arm64, libgtest-dev:arm64). The tests run under qemu-user
# (qemu-user-static), which ctest puts before each test program, so that no
# binfmt registration is needed.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(ZOP_TARGET_TRIPLET aarch64-linux-gnu)

set(CMAKE_CXX_COMPILER ${ZOP_TARGET_TRIPLET}-g++)

# The target's libraries and packages (GTest) come from its multiarch
# folders, /usr/lib/aarch64-linux-gnu; the build's programs (pkg-config,
# python3, bash) are the host's. pkg-config reads only the target's .pc
# files (tinfo of arm64).
set(CMAKE_LIBRARY_ARCHITECTURE ${ZOP_TARGET_TRIPLET})
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${ZOP_TARGET_TRIPLET}/pkgconfig:/usr/share/pkgconfig)

# The programs run on the arm64 libraries of multiarch (libc6:arm64 and
# libstdc++6:arm64, in /lib/aarch64-linux-gnu), with their own dynamic loader
# /lib/ld-linux-aarch64.so.1: -L / keeps qemu to the host's folders. The
# cross compiler's /usr/aarch64-linux-gnu holds a loader of another build of
# glibc, which does not fit the multiarch libc.so.6 that it then finds; that
# pair corrupts glibc's lists of threads, which pthread_create, fork and
# setuid then walk for ever.
find_program(ZOP_QEMU_AARCH64 qemu-aarch64-static qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${ZOP_QEMU_AARCH64} -L /)
