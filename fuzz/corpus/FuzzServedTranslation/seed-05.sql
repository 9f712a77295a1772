select ccode, dbllack from tempdb..vqtmpA where dbllack > 60 and ccode <> N'abcd'
GO
update tempdb..vqtmpA set dbllack = dbllack + 1.5 where ccode = N'bbbb'
GO
delete from tempdb..vqtmpA where autoid = 2
