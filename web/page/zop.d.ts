// The program, zop.js as Emscripten builds it from web/ (an ES module whose
// default export makes the program), as the page sees it.

/** The program's file system (Emscripten's FS), the calls the page makes. */
export interface ProgramFiles {
  mkdir(path: string): void;
  readdir(path: string): string[];
  unlink(path: string): void;
  writeFile(path: string, data: Uint8Array, options?: {canOwn?: boolean}): void;
}

/** The calls the program makes to the page (Module.zopPage, from EM_JS in web/). */
export interface PageCalls {
  paint(page: Uint8Array, column: number, row: number, cursorShown: boolean, bells: number): void;
  nextKeyPress(): {key: string; modifiers: number} | null;
  /** Where the reader is while the program waits: the file in view ("" for none) and its page. */
  waitingAt(file: string, page: number): void;
  waitForKeyPress(wakeUp: () => void): void;
  sleep(milliseconds: number, wakeUp: () => void): void;
  freshStartAsked(): boolean;
  waitForFreshStart(wakeUp: () => void): void;
  issueFolder(): string;
  runStarted(): void;
  runEnded(exitCode: number, message: string): void;
  printerOpen(): void;
  printerStatus(): number;
  printerWrite(bytes: Uint8Array, closesJob: boolean, what: PrintJobNaming): number;
}

/** A print job as the program names it (reader/print_dialog.h). */
export interface PrintJobNaming {
  /** The file in the pager, one character a byte. */
  file: string;
  /** The whole file (F), else the page on screen (S). */
  wholeFile: boolean;
  /** The page of the file the pager shows, from 1. */
  page: number;
}

/** What the page gives the program: its calls and Emscripten's settings. */
export interface ProgramSettings {
  zopPage: PageCalls;
  locateFile(name: string, directory: string): string;
  preRun: Array<() => void>;
  onAbort(what: unknown): void;
}

/** The settings as the program fills them in once it runs. */
export interface Program extends ProgramSettings {
  FS: ProgramFiles;
  HEAP32: Int32Array;
  stringToUTF8(text: string, at: number, bytes: number): void;
  lengthBytesUTF8(text: string): number;
  /** The program's rules the page applies too (web/page_rules.cpp). */
  _zop_rule_text(): number;
  _zop_rule_text_bytes(): number;
  _zop_better_name_for(wanted: number, candidate: number, isFile: number, chosen: number): number;
  _zop_leads_outside_archive(name: number): number;
  /** Asyncify's state: only the test build of the page exports it. */
  Asyncify?: {currData: number; StackSize: number};
}

/** Makes the program and starts it on the settings given. */
export default function createProgram(settings: ProgramSettings): Promise<Program>;
