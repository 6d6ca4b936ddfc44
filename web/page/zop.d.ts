// The program, zop.js as Emscripten builds it from web/ (an ES module whose
// default export makes the program), as the page sees it.

/** The program's file system (Emscripten's FS), the calls the page makes. */
export interface ProgramFiles {
  mkdir(path: string): void;
  readdir(path: string): string[];
  unlink(path: string): void;
  writeFile(path: string, data: Uint8Array, options?: {canOwn?: boolean}): void;
}

/** What the page gives the program: its calls (Module.zopPage) and Emscripten's settings. */
export interface ProgramSettings {
  zopPage: typeof import("./page.js").programCalls;
  locateFile(name: string, directory: string): string;
  preRun: Array<() => void>;
  onAbort(what: unknown): void;
}

/** The settings as the program fills them in once it runs. */
export interface Program extends ProgramSettings {
  FS: ProgramFiles;
  HEAP32: Int32Array;
  /** Asyncify's state: only the test build of the page exports it. */
  Asyncify?: {currData: number; StackSize: number};
}

/** Makes the program and starts it on the settings given. */
export default function createProgram(settings: ProgramSettings): Promise<Program>;
