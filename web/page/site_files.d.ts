// What make_site.py writes above the service worker: this version of the
// page, the files it keeps and those of them that index.html names.
declare var ZopSite: {version: string; files: string[]; named: string[]};
