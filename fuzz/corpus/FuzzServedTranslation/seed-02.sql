create table Twice (a nvarchar(10))
GO
insert into Twice (a) values (N'12')
GO
select a + a from Twice
