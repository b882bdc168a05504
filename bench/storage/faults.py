#!/usr/bin/python3
"""Faults of the history against the real panel binary, with rows counted.

The demo project with MODELS data logger models logging every second (the fastest rate a
model takes) into the database and into CSV files per start-up, and its counter retained.
Each case prints one line of figures:

  sigterm    the panel stopped with SIGTERM at a random moment (RUNS runs): exit status, rows
             missing from the database (gaps, and seconds before the stop with no row),
             retained counter behind the last logged one
  lock       the SQLite database held locked by another program for the first 10 s of a run:
             rows logged (CSV) against rows stored, whether the retained counter went on
  pgstart    the PostgreSQL server down for the first 10 s of a run: the same, and samples
             stored twice
  pgoutage   the server stopped for 15 s in the middle of a run, with the default queue and
             with --queue-rows QUEUE: rows lost, gaps, partial rows, the panel's report
  export     1,000,000 rows exported to a file: seconds and peak memory
  kills      KILLS SIGKILLs at random moments, then one clean run: how often the CSV files
             were behind the database right after a kill, and how far apart they are at the end

  bench/storage/faults.py [--hmi BINARY] [--models N] [--runs N] [--kills N] [--queue N] [--keep] [CASE ...]
Needs /usr/bin/python3, the built panel (build/app/orvan-hmi) and, for the PostgreSQL cases,
a PostgreSQL server installation (postgresql); /usr/bin/time for the export.
"""
import argparse
import glob
import os
import random
import re
import shutil
import signal
import socket
import sqlite3
import subprocess
import sys
import tempfile
import time

TOP = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
TAGS_PER_ROW = 2


def logger_file(models):
    text = ('<?xml version="1.0" encoding="UTF-8"?>\n<ZolmetDataLogFile Version="1">\n'
            '  <NumberOfModels value="%d">\n' % models)
    for i in range(models):
        text += ('    <Model ModelName="Fast%d" index="%d" LogParameter="1" LogType="0" CSVSaveOn="true"'
                 ' CSVSave1Day="false" CSVSave1Month="false" CSVSaveOnStartup="true" MaxBlockCount="10"'
                 ' NumberOfLogCollect="600" CSVSaveOption="InternalMemory">\n      <ModelInfo/>\n'
                 '      <Tag TagName="Counter" Comment="Counter" FloatDisplayCount="0" HexDisplay="false" TagType="Float"/>\n'
                 '      <Tag TagName="Tank1.Level" Comment="Level" FloatDisplayCount="1" HexDisplay="false" TagType="Float"/>\n'
                 '    </Model>\n' % (i, i))
    return text + '  </NumberOfModels>\n</ZolmetDataLogFile>\n'


def make_project(target, models):
    shutil.copytree(os.path.join(TOP, 'examples', 'demo'), target)
    if models:
        with open(os.path.join(target, 'demo.LGR.xml'), 'w') as f:
            f.write(logger_file(models))
    dbx = os.path.join(target, 'demo.DBX.xml')
    text = open(dbx).read().replace('Name="Counter" index="0" DataType="Unsigned integer 32" InitValue="0" SaveElement="false"',
                                    'Name="Counter" index="0" DataType="Unsigned integer 32" InitValue="0" SaveElement="true"')
    open(dbx, 'w').write(text)


class Panel:
    def __init__(self, hmi, args, log):
        env = dict(os.environ, QT_QPA_PLATFORM='offscreen')
        self.log = open(log, 'ab')
        self.process = subprocess.Popen([hmi, '--force-virtual'] + args, env=env, stdout=subprocess.DEVNULL, stderr=self.log)
        self.started = time.time()

    def stop(self, sig=signal.SIGTERM):
        self.stopped = time.time()
        self.process.send_signal(sig)
        code = self.process.wait(60)
        self.log.close()
        return code


class Sqlite:
    def __init__(self, folder):
        self.folder = folder

    def rows(self, sql):
        files = glob.glob(os.path.join(self.folder, '*.sqlite'))
        if not files:
            return []
        db = sqlite3.connect('file:%s?mode=ro' % files[0], uri=True, timeout=10)
        try:
            return db.execute(sql).fetchall()
        finally:
            db.close()


class Postgres:
    """A server of its own on 127.0.0.1, started and stopped by pg_ctl (as postgres when root)."""

    def __init__(self, work):
        versions = sorted(glob.glob('/usr/lib/postgresql/*/bin/initdb'))
        if not versions:
            raise SystemExit('no PostgreSQL server installed (postgresql)')
        self.bin = os.path.dirname(versions[-1])
        self.dir = os.path.join(work, 'pg')
        os.makedirs(self.dir)
        if os.getuid() == 0:
            shutil.chown(self.dir, 'postgres', 'postgres')
        probe = socket.socket()
        probe.bind(('127.0.0.1', 0))
        self.port = probe.getsockname()[1]
        probe.close()
        self.run('initdb', '-D', self.dir + '/data', '-A', 'trust', '-U', 'orvan', '--no-sync')
        self.start()
        self.run('createdb', '-h', self.dir, '-p', str(self.port), '-U', 'orvan', 'orvan')
        self.url = 'postgresql://orvan@127.0.0.1:%d/orvan' % self.port

    def run(self, tool, *args):
        command = [os.path.join(self.bin, tool)] + list(args)
        if os.getuid() == 0:
            command = ['runuser', '-u', 'postgres', '--'] + command
        subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def start(self):
        self.run('pg_ctl', '-D', self.dir + '/data', '-l', self.dir + '/log', '-w', '-o',
                 '-k %s -p %d -h 127.0.0.1 -c fsync=off' % (self.dir, self.port), 'start')

    def stop(self):
        self.run('pg_ctl', '-D', self.dir + '/data', '-m', 'fast', '-w', 'stop')

    def rows(self, sql):
        out = subprocess.run([os.path.join(self.bin, 'psql'), '-h', '127.0.0.1', '-p', str(self.port), '-U', 'orvan',
                              '-At', '-F', '|', '-c', sql, 'orvan'], check=True, capture_output=True, text=True).stdout
        return [tuple(line.split('|')) for line in out.splitlines() if line]


def stored(db, since_ms=0):
    """Per model: samples, gaps between the first and the last, newest time; partial and doubled samples."""
    models = {}
    for model, count, first, last, newest in db.rows(
            'SELECT model, count(DISTINCT sample), min(sample), max(sample), max(time) FROM log_value '
            'WHERE time >= %d GROUP BY model' % since_ms):
        count, first, last = int(count), int(first), int(last)
        models[model] = {'samples': count, 'gaps': last - first + 1 - count, 'newest': int(newest)}
    shape = db.rows('SELECT sum(CASE WHEN n < %d THEN 1 ELSE 0 END), sum(CASE WHEN n > %d THEN 1 ELSE 0 END) FROM '
                    '(SELECT count(*) AS n FROM log_value GROUP BY model, sample) AS s' % (TAGS_PER_ROW, TAGS_PER_ROW))
    partial, doubled = (int(v or 0) for v in shape[0]) if shape else (0, 0)
    return models, partial, doubled


def retained(db):
    rows = db.rows("SELECT value FROM retained_tag WHERE tag = 'counter'")
    return float(rows[0][0]) if rows else -1


def last_logged_counter(db):
    rows = db.rows("SELECT max(num_value) FROM log_value WHERE tag = 'counter'")
    return float(rows[0][0]) if rows and rows[0][0] not in (None, '') else -1


def csv_rows(folder, newer_than=0):
    """Data rows of the CSV files changed after the time given (a run's own files)."""
    total = 0
    for path in glob.glob(os.path.join(folder, 'csv', '*.csv')):
        if os.path.getmtime(path) >= newer_than:
            with open(path, 'rb') as f:
                total += max(0, f.read().count(b'\r\n') - 1)
    return total


def wait_for(condition, seconds=60):
    deadline = time.time() + seconds
    while time.time() < deadline:
        try:
            if condition():
                return True
        except sqlite3.OperationalError:
            pass  # the panel is making its tables
        time.sleep(0.2)
    return False


class Bench:
    def __init__(self, options):
        self.o = options
        self.work = tempfile.mkdtemp(prefix='orvan-faults-')
        # The server's own user goes through it to its folder.
        os.chmod(self.work, 0o755)
        self.project = os.path.join(self.work, 'project')
        make_project(self.project, options.models)
        self.count = 0

    def fresh(self):
        self.count += 1
        folder = os.path.join(self.work, 'm%d' % self.count)
        os.makedirs(folder)
        return folder

    def panel(self, folder, extra=()):
        return Panel(self.o.hmi, ['--storage', 'internal=' + folder] + list(extra) + [self.project],
                     os.path.join(self.work, 'panel.log'))

    def run_for(self, folder, seconds, extra=()):
        panel = self.panel(folder, extra)
        time.sleep(seconds)
        return panel.stop()

    def sigterm(self):
        lost = []
        behind = []
        codes = set()
        for _ in range(self.o.runs):
            folder = self.fresh()
            db = Sqlite(folder)
            panel = self.panel(folder)
            wait_for(lambda: sum(m['samples'] for m in stored(db)[0].values()) >= 3 * self.o.models)
            time.sleep(random.uniform(2, 4))
            codes.add(panel.stop())
            stop_ms = panel.stopped * 1000
            models, partial, _ = stored(db)
            # Every model logs once a second: a newest row older than a second and a bit means rows missing at the end.
            tail = sum(max(0, int((stop_ms - 200 - m['newest']) // 1000)) for m in models.values())
            lost.append(sum(m['gaps'] for m in models.values()) + tail + partial)
            behind.append(max(0, last_logged_counter(db) - retained(db)))
        print('sigterm   runs=%d exit=%s db_rows_lost=%s retained_behind=%s'
              % (self.o.runs, ','.join(map(str, sorted(codes))), lost, [int(b) for b in behind]))

    def startup_fault(self, name, hold, release, extra, db, folder):
        # A first run stores rows and the counter; the faulty run logs meanwhile, then the database opens.
        self.run_for(folder, 25, extra)
        before = retained(db)
        hold()
        started = time.time()
        panel = self.panel(folder, extra)
        time.sleep(10)
        release()
        time.sleep(12)
        code = panel.stop()
        models, partial, doubled = stored(db, int(started * 1000))
        logged = csv_rows(folder, started)
        kept = sum(m['samples'] for m in models.values())
        counter = last_logged_counter(db)
        print('%-9s exit=%d logged=%d stored=%d lost=%d partial=%d doubled=%d retained_before=%d last_logged=%d '
              'counter_went_on=%s' % (name, code, logged, kept, logged - kept, partial, doubled, before, counter,
                                      'yes' if counter > before else 'no'))

    def lock(self):
        folder = self.fresh()
        holder = {}

        def hold():
            path = glob.glob(os.path.join(folder, '*.sqlite'))[0]
            holder['db'] = sqlite3.connect(path, isolation_level=None)
            holder['db'].execute('PRAGMA locking_mode=EXCLUSIVE')
            holder['db'].execute('BEGIN EXCLUSIVE')
            holder['db'].execute('UPDATE schema_version SET version = version')

        self.startup_fault('lock', hold, lambda: holder['db'].close(), (), Sqlite(folder), folder)

    def pgstart(self):
        server = self.server()
        self.startup_fault('pgstart', server.stop, server.start, ('--database', server.url), server, self.fresh())

    def server(self):
        if not hasattr(self, 'pg'):
            self.pg = Postgres(self.work)
        return self.pg

    def pgoutage(self):
        server = self.server()
        for queue in (None, self.o.queue):
            folder = self.fresh()
            extra = ['--database', server.url, '--panel-id', 'outage%d' % self.count]
            if queue:
                extra += ['--queue-rows', str(queue)]
            log = os.path.join(self.work, 'panel.log')
            mark = os.path.getsize(log) if os.path.exists(log) else 0
            started = time.time()
            panel = Panel(self.o.hmi, ['--storage', 'internal=' + folder] + extra + [self.project], log)
            time.sleep(8)
            server.stop()
            time.sleep(15)
            server.start()
            time.sleep(8)
            code = panel.stop()
            rows = server.rows("SELECT model, count(DISTINCT sample), min(sample), max(sample) FROM log_value "
                               "WHERE panel = '%s' GROUP BY model" % extra[3])
            kept = sum(int(r[1]) for r in rows)
            gaps = sum(int(r[3]) - int(r[2]) + 1 - int(r[1]) for r in rows)
            partial = server.rows("SELECT count(*) FROM (SELECT model, sample FROM log_value WHERE panel = '%s' "
                                  "GROUP BY model, sample HAVING count(*) <> %d) AS s" % (extra[3], TAGS_PER_ROW))[0][0]
            logged = csv_rows(folder, started)
            with open(log, 'rb') as f:
                f.seek(mark)
                reports = re.findall(rb'(\d+) rows(?: and \d+ file lines)? were lost', f.read())
            print('pgoutage  queue=%s exit=%d logged=%d stored=%d lost=%d gaps=%d partial=%s reported_lost=%d'
                  % (queue or 'default', code, logged, kept, logged - kept, gaps, partial, sum(int(n) for n in reports)))

    def export(self):
        folder = self.fresh()
        self.run_for(folder, 4)
        path = glob.glob(os.path.join(folder, '*.sqlite'))[0]
        db = sqlite3.connect(path)
        project, panel = db.execute("SELECT project, panel FROM log_value WHERE model = 'fast0' LIMIT 1").fetchone()
        tags = [r[0] for r in db.execute("SELECT DISTINCT tag FROM log_value WHERE model = 'fast0'")]
        first = db.execute("SELECT coalesce(max(sample), -1) + 1 FROM log_value WHERE model = 'fast0'").fetchone()[0]
        start = int(time.time() * 1000) - 1000000 * 100
        db.executemany('INSERT INTO log_value (project, panel, model, sample, time, tag, num_value, text_value) '
                       'VALUES (?, ?, ?, ?, ?, ?, ?, NULL)',
                       ((project, panel, 'fast0', first + i, start + i * 100, tag, i * 0.5)
                        for i in range(1000000) for tag in tags))
        db.commit()
        db.close()
        out = os.path.join(self.work, 'export.csv')
        timing = os.path.join(self.work, 'time')
        code = subprocess.run(['/usr/bin/time', '-f', '%e %M', '-o', timing, self.o.hmi, '--export-log', 'Fast0',
                               '--csv', out, '--storage', 'internal=' + folder, self.project],
                              env=dict(os.environ, QT_QPA_PLATFORM='offscreen'), stderr=subprocess.DEVNULL).returncode
        seconds, rss = open(timing).read().split()[-2:]
        lines = sum(1 for _ in open(out, 'rb')) - 1
        print('export    exit=%d rows=%d seconds=%s peak_rss_mib=%d' % (code, lines, seconds, int(rss) // 1024))
        self.exported = ['--export-log', 'Fast0', '--storage', 'internal=' + folder, self.project]

    def kills(self):
        folder = self.fresh()
        db = Sqlite(folder)
        behind = []
        for _ in range(self.o.kills):
            panel = self.panel(folder)
            time.sleep(random.uniform(3, 6))
            panel.stop(signal.SIGKILL)
            stored_rows = sum(m['samples'] for m in stored(db)[0].values())
            behind.append(stored_rows - csv_rows(folder))
        # One more start brings the files up to the database; it stops cleanly.
        self.run_for(folder, 4)
        drift = sum(m['samples'] for m in stored(db)[0].values()) - csv_rows(folder)
        print('kills     kills=%d csv_behind_after_kill=%d max_rows_behind=%d drift_after_next_start=%d'
              % (len(behind), sum(1 for b in behind if b > 0), max(behind), drift))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument('--hmi', default=os.path.join(TOP, 'build', 'app', 'orvan-hmi'))
    parser.add_argument('--models', type=int, default=40)
    parser.add_argument('--runs', type=int, default=5)
    parser.add_argument('--kills', type=int, default=20)
    parser.add_argument('--queue', type=int, default=200)
    parser.add_argument('--keep', action='store_true', help='keep the work folder (printed) for a look')
    parser.add_argument('cases', nargs='*', default=['sigterm', 'lock', 'pgstart', 'pgoutage', 'export', 'kills'])
    options = parser.parse_args()
    bench = Bench(options)
    try:
        for case in options.cases:
            getattr(bench, case)()
    finally:
        if hasattr(bench, 'pg'):
            try:
                bench.pg.stop()
            except subprocess.CalledProcessError:
                pass
        if options.keep:
            print('work folder:', bench.work)
        else:
            shutil.rmtree(bench.work, ignore_errors=True)


if __name__ == '__main__':
    sys.exit(main())
