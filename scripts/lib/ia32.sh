# 32-bit x86 programs on this machine: does the kernel run them itself, and
# running them through qemu-user where it does not. Source it.

# The kernel's binfmt_misc entry this project registers, and the emulator it
# names (another one may be named to try it).
TOVRIK_BINFMT_DIR=/proc/sys/fs/binfmt_misc
TOVRIK_BINFMT_NAME=tovrik-qemu-i386
TOVRIK_QEMU_I386="${TOVRIK_QEMU_I386:-/usr/bin/qemu-i386}"
# The oldest qemu whose emulation runs the whole i686 suite: 7.2 brings some
# threaded Wine processes down (SIGSEGV, a lost wakeup, "stack smashing
# detected", "wine client error") at random; 10.0 runs them all.
TOVRIK_QEMU_MIN_MAJOR=10

# ia32_write_probe FILE: a static i386 program of 96 bytes that exits with 42.
# One byte of the ELF identification's padding is set: the kernel ignores it,
# but the usual qemu-i386 binfmt_misc magic requires it to be zero, so an
# emulator registered for i386 programs does not take the probe over.
ia32_write_probe() {
  local p
  p='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x01'  # 32-bit, LSB; padding byte
  p+='\x02\x00\x03\x00\x01\x00\x00\x00\x54\x80\x04\x08'          # executable, i386, entry
  p+='\x34\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00'          # program headers at 52
  p+='\x34\x00\x20\x00\x01\x00\x28\x00\x00\x00\x00\x00'          # one program header
  p+='\x01\x00\x00\x00\x00\x00\x00\x00\x00\x80\x04\x08\x00\x80\x04\x08'  # load the file
  p+='\x60\x00\x00\x00\x60\x00\x00\x00\x05\x00\x00\x00\x00\x10\x00\x00'  # at 0x08048000
  p+='\xb8\x01\x00\x00\x00\xbb\x2a\x00\x00\x00\xcd\x80'                   # exit(42)
  printf "$p" >"$1"
  chmod +x "$1"
}

# binfmt_claims FILE: does an enabled binfmt_misc entry match FILE's content?
binfmt_claims() {
  local file="$1" e head magic mask off i b m v
  head="$(od -An -v -tx1 -N128 "$file" | tr -d ' \n')"
  for e in "$TOVRIK_BINFMT_DIR"/*; do
    case "${e##*/}" in register | status | '*') continue ;; esac
    grep -qx enabled "$e" 2>/dev/null || continue
    magic="$(sed -n 's/^magic //p' "$e" 2>/dev/null)"
    [ -n "$magic" ] || continue  # entries by file name extension
    mask="$(sed -n 's/^mask //p' "$e" 2>/dev/null)"
    off="$(sed -n 's/^offset //p' "$e" 2>/dev/null)"
    off="${off:-0}"
    for ((i = 0; i < ${#magic} / 2; i++)); do
      b="${head:$(((off + i) * 2)):2}"
      [ -n "$b" ] || continue 2
      m="${mask:$((i * 2)):2}"
      v="${magic:$((i * 2)):2}"
      [ $((0x$b & 0x${m:-ff})) -eq $((0x$v & 0x${m:-ff})) ] || continue 2
    done
    return 0
  done
  return 1
}

# Does the kernel itself run 32-bit x86 programs? Not fooled by an emulator
# registered in binfmt_misc (by anyone, or left over): the probe passes such
# entries by, and one that still matches it makes the answer no.
ia32_native() {
  local dir rc=1
  dir="$(mktemp -d)"
  ia32_write_probe "$dir/probe"
  if ! binfmt_claims "$dir/probe"; then
    "$dir/probe" >/dev/null 2>&1
    [ $? -eq 42 ] && rc=0
  fi
  rm -rf "$dir"
  return "$rc"
}

# ia32_emulation_on: registers qemu-i386 for i386 programs (root only), after
# mounting binfmt_misc where it is not mounted. The caller removes it with
# ia32_emulation_off on every exit path.
ia32_emulation_on() {
  local magic mask
  if [ "$(id -u)" -ne 0 ]; then
    echo "error: registering the i386 emulator needs root" >&2
    return 1
  fi
  [ -x "$TOVRIK_QEMU_I386" ] || { echo "error: $TOVRIK_QEMU_I386 missing (package qemu-user)" >&2; return 1; }
  if [ ! -e "$TOVRIK_BINFMT_DIR/register" ]; then
    mount -t binfmt_misc binfmt_misc "$TOVRIK_BINFMT_DIR" || return 1
  fi
  ia32_emulation_off
  # qemu's own magic and mask for i386 executables and shared objects.
  magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
  mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
  echo ":$TOVRIK_BINFMT_NAME:M::$magic:$mask:$TOVRIK_QEMU_I386:" >"$TOVRIK_BINFMT_DIR/register"
}

# ia32_emulation_off: removes the entry; nothing when it is not there.
ia32_emulation_off() {
  if [ -e "$TOVRIK_BINFMT_DIR/$TOVRIK_BINFMT_NAME" ]; then
    echo -1 >"$TOVRIK_BINFMT_DIR/$TOVRIK_BINFMT_NAME"
  fi
}

# ia32_qemu_version: the emulator's version ("10.0.2"); nothing when it is missing.
ia32_qemu_version() {
  "$TOVRIK_QEMU_I386" --version 2>/dev/null | sed -n '1s/^qemu-i386 version \([0-9][0-9.]*\).*/\1/p'
}

# ia32_qemu_fit: is the emulator new enough for the whole i686 suite?
ia32_qemu_fit() {
  local v
  v="$(ia32_qemu_version)"
  [ -n "$v" ] && [ "${v%%.*}" -ge "$TOVRIK_QEMU_MIN_MAJOR" ]
}

# ia32_emulation_env: qemu settings for Wine's 32-bit processes. Without its
# preloader (Debian ships none) Wine reserves the Windows address space with
# mmap hints that qemu 7.2 does not take; each miss costs qemu a page-by-page
# search of the guest space, and with the default 4 GiB of it a process needs
# nearly two minutes to start. A guest space that ends a little above
# 2 GiB (the Windows half of a 32-bit process, plus room for Wine's Unix side)
# makes it 8 to 12 s. qemu 10 starts one in under a second either way, and
# keeps the whole 4 GiB.
ia32_emulation_env() {
  local v
  v="$(ia32_qemu_version)"
  if [ -n "$v" ] && [ "${v%%.*}" -lt "$TOVRIK_QEMU_MIN_MAJOR" ]; then
    export QEMU_RESERVED_VA="${QEMU_RESERVED_VA:-0x84000000}"
  fi
}
