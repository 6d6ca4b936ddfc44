// What make_site.py writes above the service worker: this version of the
// page and the files it keeps.
declare var ZopSite: {version: string; files: string[]};
