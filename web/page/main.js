// The page as readers get it: the page's own calls, nothing more.
import {programCalls} from "./page.js";
import {startReader} from "./page_start.js";

startReader(programCalls);
