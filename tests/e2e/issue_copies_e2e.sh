#!/usr/bin/env bash
# The issue as readers have it, in a real 80x25 terminal: folders whose names
# are in lower, mixed or several cases, and archives of every form named on
# the command line, with the files at the top or in a folder. Each shows the
# same screens and prints the same bytes as the sample issue's folder. Every
# bad archive is refused before the terminal is touched, with its report and
# exit code 203, and nothing is written anywhere.
#
# Usage: issue_copies_e2e.sh <path to the built zop> <source directory>
set -u
source "$(dirname "$0")/faults_lib.sh"
e2e_begin issue-copies "$@"

editorial_status='File being viewed -- README.007'
article_status='File being viewed -- FILE1.007'

# The sample issue copied to $1, each name passed through the sed script $2.
copy_issue() {
  local file
  mkdir -p "$1"
  for file in "$source_dir"/issue/*; do
    cp "$file" "$1/$(basename "$file" | sed "$2")"
  done
}
lower_case='s/.*/\L&/'
mixed_case='s/^\(.\)\(.*\)$/\1\L\2/'  # Readme.007, File1.007, Bbslist.frm

# One reading, the same for every copy: past the title at once, the
# editorial's first page, its page and then the whole file printed, the menu,
# FILE1.007's first page, and the end with *. The screens go to $1.screen-*,
# and the printer's bytes stay in $work/printer.
read_issue() {
  rm -f "$work/printer"
  start_zop
  pass_title
  wait_for_row 1 "$editorial_status" || fail "the editorial did not show"
  wait_for_row 25 "$mid_prompt" || fail "no mid-file prompt in the editorial"
  screen >"$1.screen-editorial"
  local job
  for job in s f; do
    send p
    wait_for_row 25 "$choice_prompt" || fail "no print dialogue"
    send "$job"
    wait_for_row 25 "$mid_prompt" 30 || fail "the prompt did not come back after $job"
  done
  leave_to_menu
  send a
  wait_for_row 1 "$article_status" || fail "FILE1.007 did not show"
  wait_for_row 25 "$mid_prompt" || fail "no mid-file prompt in FILE1.007"
  screen >"$1.screen-article"
  leave_to_menu
  send '*'
}

# The same reading, compared with the sample issue's folder: every screen
# and every printed byte. The folder's reading is made once, by the first
# row that needs it.
read_as_the_folder() {
  local reference=$work/reference
  [[ -e $reference.printer ]] || make_reference "$reference"
  read_issue "$work/this"
  local part
  for part in editorial article; do
    cmp -s "$work/this.screen-$part" "$reference.screen-$part" ||
      fail "the $part's screen differs from the folder's: $(diff "$reference.screen-$part" "$work/this.screen-$part")"
  done
  wait_until '[[ -e $work/exit ]]' || fail "zop did not end"
  cmp -s "$work/printer" "$reference.printer" ||
    fail "the printed bytes differ from the folder's ($(stat -c %s "$work/printer") bytes, not $(stat -c %s "$reference.printer"))"
}

# The sample issue's folder read into $1.screen-* and $1.printer, in a
# directory of its own beside the row's issue.
make_reference() {
  (
    issue=$work/sample-issue zop_args=()
    copy_issue "$issue" ''
    read_issue "$1"
    [[ $(wait_for_exit) == 0 ]] || fail "the sample issue's run did not end with 0"
    cp "$work/printer" "$1.printer"
  ) || exit 1
}

# --- folders ----------------------------------------------------------------

exact_case_folder() { copy_issue "$issue" ''; read_as_the_folder; }
lower_case_folder() { copy_issue "$issue" "$lower_case"; read_as_the_folder; }
mixed_case_folder() { copy_issue "$issue" "$mixed_case"; read_as_the_folder; }

# The issue's files under names that differ only in case: the exact name
# wins (README.007 over readme.007), else the first in byte order (File1.007
# over file1.007 and fILE1.007).
names_differing_in_case() {
  copy_issue "$issue" ''
  printf 'Not the editorial\r\n' >"$issue/readme.007"
  mv "$issue/FILE1.007" "$issue/File1.007"
  printf 'Not the article\r\n' >"$issue/file1.007"
  printf 'Not the article\r\n' >"$issue/fILE1.007"
  read_as_the_folder
}

# The folder given on the command line, in lower case.
named_lower_case_folder() {
  copy_issue "$issue/zop7" "$lower_case"
  zop_args=(zop7)
  read_as_the_folder
}

# --- archives ---------------------------------------------------------------

# bsdtar's options for each form.
declare -A form_options=(
  [zip]='--format zip --options zip:compression=deflate'
  [zip_stored]='--format zip --options zip:compression=store'
  [7z]='--format 7zip'
  [tar]='--format pax'
  [tar_gz]='--format pax --gzip'
  [tar_bz2]='--format pax --bzip2'
  [tar_xz]='--format pax --xz'
)

# An archive of form $1 in $issue/issue.archive: the issue at its top, or in
# the folder zop7 with lower-case names ($2: top or folder). The archive is
# made in a folder of its own and moved beside zop's working directory.
make_archive() {
  local made=$work/made
  rm -rf "$made" && mkdir "$made"
  if [[ $2 == top ]]; then
    copy_issue "$made" ''
    (cd "$made" && bsdtar ${form_options[$1]} -cf ../archive ./*) || fail "bsdtar failed"
  else
    copy_issue "$made/zop7" "$lower_case"
    printf 'no issue\r\n' >"$made/ZOP.EXE"
    (cd "$made" && bsdtar ${form_options[$1]} -cf ../archive zop7 ZOP.EXE) || fail "bsdtar failed"
  fi
  mv "$work/archive" "$issue/issue.archive"
  rm -rf "$made"
}

archive_rows=()
for form in "${!form_options[@]}"; do
  for place in top folder; do
    eval "archive_${form}_${place}() { make_archive $form $place; zop_args=(issue.archive); read_as_the_folder; }"
    archive_rows+=("archive_${form}_${place}|0|")
  done
done

# A file the issue lacks in an archive: reported as missing, as in a folder
# (the report on standard error shows it).
archive_without_an_article() {
  make_archive zip top
  zip_without FILE1.007
  zop_args=(issue.archive)
  start_zop
  pass_title
  wait_for_row 1 "$editorial_status" || fail "the editorial did not show"
  leave_to_menu
  send a
}
zip_without() { python3 - "$issue/issue.archive" "$1" <<'PY' || fail "cannot rewrite the archive"
import sys, zipfile
path, left_out = sys.argv[1:]
with zipfile.ZipFile(path) as old:
    kept = [(info, old.read(info)) for info in old.infolist()
            if info.filename.rsplit("/", 1)[-1] != left_out]
with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as new:
    for info, data in kept:
        new.writestr(info, data)
PY
}

# --- bad archives: refused before the terminal, nothing written -------------

# Starts zop on $issue/$1 and, once it has ended, checks that the folder
# holds what it held and that no printer file was made.
refused() {
  local before
  rm -f "$work/printer"
  before=$(ls -A "$issue")
  zop_args=("$1")
  start_zop
  wait_until '[[ -e $work/exit ]]' || fail "zop did not end"
  [[ $(ls -A "$issue") == "$before" ]] || fail "the folder changed: $(ls -A "$issue")"
  [[ ! -e $work/printer ]] || fail "a printer file was made"
  [[ $(screen | tr -d '\n ') == "" ]] || fail "the terminal was drawn on"
}

# An archive made by Python: $1 the kind (zip, tar.gz), then name=text pairs,
# a text of N zeros written as @zeros:N.
python_archive() {
  python3 - "$issue/$2" "$@" <<'PY' || fail "cannot make the archive"
import io, sys, tarfile, zipfile
path, kind, _name, *pairs = sys.argv[1:]
def data(text):
    return bytes(int(text[7:])) if text.startswith("@zeros:") else text.encode("latin-1")
entries = [(pair.split("=", 1)[0], data(pair.split("=", 1)[1])) for pair in pairs]
if kind == "zip":
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED, compresslevel=1) as out:
        for name, body in entries:
            out.writestr(zipfile.ZipInfo(name, (1993, 9, 1, 0, 0, 0)), body)
else:
    with tarfile.open(path, "w:gz") as out:
        for name, body in entries:
            info = tarfile.TarInfo(name)
            info.size = len(body)
            out.addfile(info, io.BytesIO(body))
PY
}

not_an_archive() { printf 'Plain text\r\n' >"$issue/notes.txt"; refused notes.txt; }
fifo_named() { mkfifo "$issue/pipe"; refused pipe; }
missing_path() { refused nowhere; }
truncated_tar_gz() {
  make_archive tar_gz top
  truncate -s 5000 "$issue/issue.archive"
  refused issue.archive
}
damaged_zip() {
  make_archive zip top
  python3 -c 'import sys
path = sys.argv[1]
data = bytearray(open(path, "rb").read())
for at in range(200, 400): data[at] ^= 0x5A
open(path, "wb").write(data)' "$issue/issue.archive"
  refused issue.archive
}
encrypted_entry() {
  copy_issue "$work/made" ''
  (cd "$work/made" && bsdtar --format zip --options zip:encryption=zipcrypt --passphrase secret \
    -cf "$issue/issue.zip" README.007) || fail "bsdtar cannot encrypt"
  refused issue.zip
}
no_editorial() { python_archive zip issue.zip FILE1.007=text zop7/README.TXT=text; refused issue.zip; }
editorial_in_two_folders() {
  python_archive zip issue.zip a/README.007=one b/readme.007=two
  refused issue.zip
}
name_with_dot_dot() {
  python_archive tar.gz issue.tgz README.007=text zop7/../../evil=x
  refused issue.tgz
}
absolute_name() { python_archive tar.gz issue.tgz /tmp/evil=x README.007=text; refused issue.tgz; }
name_with_escapes() {
  python_archive zip issue.zip README.007=text $'\e]2;owned\a/../x=x'
  refused issue.zip
}
# A name of 300 bytes: shown as its first 252 and "...", as on the page.
long_name() { python_archive zip issue.zip README.007=text "$(printf 'x%.0s' {1..300})/../x=x"; refused issue.zip; }
entry_over_the_limit() {
  python_archive zip issue.zip README.007=text ZEROS.BIN=@zeros:268435457
  refused issue.zip
}

# --- the table ----------------------------------------------------------------

neither="neither a folder nor an archive of a kind zop reads (ZIP, 7z, tar, tar.gz, tar.bz2, tar.xz)"
damaged='the archive is damaged or truncated'
run_table \
  "exact_case_folder|0|" \
  "lower_case_folder|0|" \
  "mixed_case_folder|0|" \
  "names_differing_in_case|0|" \
  "named_lower_case_folder|0|" \
  "${archive_rows[@]}" \
  "archive_without_an_article|0|zop: Invalid or Missing File FILE1.007..." \
  "not_an_archive|203|zop: cannot read an issue in 'notes.txt': $neither: 'Unrecognized archive format'" \
  "fifo_named|203|zop: cannot read an issue in 'pipe': $neither" \
  "missing_path|202|zop: cannot read an issue in 'nowhere': No such file or directory" \
  "truncated_tar_gz|203|zop: cannot read an issue in 'issue.archive': $damaged: 'truncated gzip input'" \
  "damaged_zip|203|zop: cannot read an issue in 'issue.archive': $damaged (entry './BBSLIST.FRM'): 'ZIP decompression failed (-3)'" \
  "encrypted_entry|203|zop: cannot read an issue in 'issue.zip': the archive holds an encrypted entry (entry 'README.007')" \
  "no_editorial|203|zop: cannot read an issue in 'issue.zip': the archive holds no README.007" \
  "editorial_in_two_folders|203|zop: cannot read an issue in 'issue.zip': README.007 is in more than one folder of the archive, and not at its top" \
  "name_with_dot_dot|203|zop: cannot read an issue in 'issue.tgz': the archive holds an absolute name or one with '..' (entry 'zop7/../../evil')" \
  "absolute_name|203|zop: cannot read an issue in 'issue.tgz': the archive holds an absolute name or one with '..' (entry '/tmp/evil')" \
  "name_with_escapes|203|zop: cannot read an issue in 'issue.zip': the archive holds an absolute name or one with '..' (entry '\\033]2;owned\\007/../x')" \
  "long_name|203|zop: cannot read an issue in 'issue.zip': the archive holds an absolute name or one with '..' (entry '$(printf 'x%.0s' {1..252})...')" \
  "entry_over_the_limit|203|zop: cannot read an issue in 'issue.zip': an entry unpacks to more than 256 MiB (entry 'ZEROS.BIN')"
